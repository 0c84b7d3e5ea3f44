// Design files: every field read into the item record, and every fault
// refused with the place it stands at.
#include "DesignFile.h"

#include "records/PrintSettings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Turns one design text into a string to compare. The text of a DesignFileError comes back as it
// is, and a design that is read without a fault gives "(accepted)", which equals none of the
// errors expected below, so a fault that slips through shows up as a plain mismatch. An exception
// of another type isn't caught here and fails the test that called.
std::string errorOf(const std::string& json)
{
    try {
        host::readDesign(QByteArray::fromStdString(json));
    } catch (const host::DesignFileError& error) {
        return error.what();
    }
    return "(accepted)";
}

} // namespace

// The first shape gives nearly every key a value of its own, so that a value read into the wrong
// field is noticed. The second is a group with nothing but children, which shows what a field
// holds when its key is left out.
TEST(DesignFile, ReadsEveryField)
{
    // The list is kept by value, so it outlives the design that readDesign returned and that ends
    // with this statement.
    const std::vector<PrintShape> shapes = host::readDesign(R"({"shapes": [
        {"id": 7, "position": [10, 20.5], "rotation": 30, "scale": [2, 0.5], "color": "#ff8000",
         "penWidth": 2.9, "outlines": [[[0, 0], [10, 0], [10, 5]], [], [[3, 3]]],
         "image": "data:image/png;base64,AAAA",
         "settings": {"power": 55, "speed": 20, "rasterize": true, "ditheringMode": 2, "textureFilter": 1}},
        {"children": [{"outlines": [[[0, 0], [1, 1]]]}, {"id": -1}]}
    ]})").shapes;
    // This stops the test on a mismatch, because shapes[0] and shapes[1] below would otherwise
    // read past the end of the list.
    ASSERT_EQ(shapes.size(), 2u);
    const PrintShape& leaf = shapes[0];
    EXPECT_EQ(leaf.id, 7);
    EXPECT_EQ(leaf.position, QPointF(10, 20.5));
    EXPECT_EQ(leaf.rotation, 30.0f);
    EXPECT_EQ(leaf.scale, QPointF(2, 0.5));
    // Each pair of hexadecimal digits is one channel: ff is 255, 80 is 128 and 00 is 0. QColor
    // also compares the alpha, so the colour has to be opaque.
    EXPECT_EQ(leaf.color, QColor(255, 128, 0));
    // 2.9 has no exact binary form, and the double 2.9 is not equal to the float 2.9f. The
    // expectation therefore holds only for a width rounded to single precision; without the suffix
    // f it would fail for such a value.
    EXPECT_EQ(leaf.penWidth, 2.9f);
    // The empty polyline between the two others counts as an entry of its own. Dropping it would
    // move [[3, 3]] from index 2 to index 1. A polyline of a single point is kept as well.
    ASSERT_EQ(leaf.outlines.size(), 3u);
    EXPECT_EQ(leaf.outlines[0], (std::vector<QPointF>{{0, 0}, {10, 0}, {10, 5}}));
    EXPECT_TRUE(leaf.outlines[1].empty());
    EXPECT_EQ(leaf.outlines[2], (std::vector<QPointF>{{3, 3}}));
    EXPECT_EQ(leaf.imageUri, QStringLiteral("data:image/png;base64,AAAA"));
    // The flag tells a shape with its own settings from one without, as for the group below. The
    // values alone couldn't tell, since settings that are left out hold defaults.
    EXPECT_TRUE(leaf.hasSettings);
    EXPECT_EQ(leaf.settings.power, 55);
    EXPECT_EQ(leaf.settings.speed, 20);
    EXPECT_EQ(leaf.settings.frequency, 1600); // left out: the default
    EXPECT_TRUE(leaf.settings.rasterize);
    EXPECT_FALSE(leaf.settings.alsoCut);
    EXPECT_EQ(leaf.settings.ditheringMode, 2);
    EXPECT_EQ(leaf.settings.textureFilter, 1);
    EXPECT_TRUE(leaf.children.empty());

    const PrintShape& group = shapes[1];
    // A record built without arguments supplies the expected position and scale, so the test
    // follows the defaults of PrintShape instead of repeating their numbers.
    const PrintShape defaults;
    // The group has no "id" key and reads as -1, the same value that its second child writes out.
    // Both ways of having no id end up the same in the record.
    EXPECT_EQ(group.id, -1);
    EXPECT_EQ(group.position, defaults.position);
    EXPECT_EQ(group.scale, defaults.scale);
    // A colour that is left out stays an invalid QColor, which is different from black, a valid
    // colour.
    EXPECT_FALSE(group.color.isValid());
    EXPECT_FALSE(group.hasSettings);
    EXPECT_TRUE(group.imageUri.isEmpty());
    // The children are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(group.children.size(), 2u);
    EXPECT_EQ(group.children[0].outlines, (std::vector<std::vector<QPointF>>{{{0, 0}, {1, 1}}}));
    EXPECT_EQ(group.children[1].id, -1);
}

// Profiles and mappings come back in the order of their own lists. Two of the mappings name "cut",
// so a profile may serve several properties, and the last mapping has "profile" before its
// property, so the order of keys within a mapping doesn't count either.
TEST(DesignFile, ReadsProfilesAndMappingsInFileOrder)
{
    // The mappings stand before the profiles they name: the file's order of
    // keys plays no part.
    const host::Design design = host::readDesign(R"({
        "mappings": [{"color": "#ff0000", "profile": "cut"}, {"penWidth": 0.25, "profile": "mark"},
                     {"profile": "cut", "id": 12}],
        "shapes": [{"id": 12}],
        "profiles": [{"name": "cut", "settings": {"power": 90, "speed": 15, "alsoCut": true}},
                     {"name": "mark"}]})");
    ASSERT_EQ(design.profiles.size(), 2u);
    EXPECT_EQ(design.profiles[0].name, QStringLiteral("cut"));
    EXPECT_EQ(design.profiles[0].settings.power, 90);
    EXPECT_EQ(design.profiles[0].settings.speed, 15);
    EXPECT_TRUE(design.profiles[0].settings.alsoCut);
    EXPECT_EQ(design.profiles[1].name, QStringLiteral("mark"));
    EXPECT_EQ(design.profiles[1].settings.power, PrintSettings().power) << "a profile without settings has the defaults";

    ASSERT_EQ(design.mappings.size(), 3u);
    // A property carries its kind as well as its value, so the expected ones are built by the
    // function for that kind: colour, width or id. The index of a mapping is its place in the
    // file, and fault messages name a mapping by that same index.
    EXPECT_EQ(design.mappings[0].property, PrintProperty::ofColor(QColor(255, 0, 0)));
    EXPECT_EQ(design.mappings[0].profile, QStringLiteral("cut"));
    // 0.25 is exact in binary, so unlike 2.9 it is the same number in single and in double
    // precision.
    EXPECT_EQ(design.mappings[1].property, PrintProperty::ofWidth(0.25f));
    EXPECT_EQ(design.mappings[1].profile, QStringLiteral("mark"));
    EXPECT_EQ(design.mappings[2].property, PrintProperty::ofId(12));
    EXPECT_EQ(design.mappings[2].profile, QStringLiteral("cut"));
}

// "shapes" has to be there but may be an empty list, while "profiles" and "mappings" may be left
// out and then give empty lists. The table of faults below holds the counterpart, "{}", which is
// refused for its missing "shapes".
TEST(DesignFile, AnEmptyDesignHoldsNoShapes)
{
    const host::Design design = host::readDesign(R"({"shapes": []})");
    EXPECT_TRUE(design.shapes.empty());
    EXPECT_TRUE(design.profiles.empty());
    EXPECT_TRUE(design.mappings.empty());
}

// A place is written as the path from the top of the design: a key after a dot, a list entry by
// its index from 0 in brackets. Text that isn't JSON has no such path, so its place is a line and
// a column, both counted from 1.
TEST(DesignFile, FaultsNameTheirPlace)
{
    struct Case {
        const char* name;
        std::string json;
        // The whole message, compared for equality, so a change of wording in the reader has to be
        // made here too.
        std::string error;
    };
    // An unfinished design that stops inside the first polyline of the fourth shape, after two
    // points. The point that a case appends is therefore the third, at shapes[3].outlines[0][2],
    // and the case also has to close every bracket still open.
    const std::string twoShapes = R"({"shapes": [{}, {}, {}, {"outlines": [[[0, 0], [1, 0], )";
    // Neighbouring cases mark the edges of a rule. 1e300 fits a double but not a float, whose
    // largest value is about 3.4e38, so the field refuses it; 1e999 overflows even a double, so
    // the JSON parser refuses it, at column 32, just behind the number. A shape's id may be -1, a
    // mapping's may not. The escaped key holds the control character 0x1b, which the message
    // spells out as \x1b instead of passing it on. The mappings with a bad colour, width or id
    // name no profile either, which shows that the property's fault is reported before the missing
    // profile.
    const Case cases[] = {
        {"point of three numbers", twoShapes + "[1, 1, 1]]]}]}", "shapes[3].outlines[0][2]: expected [x, y]"},
        {"point of text", twoShapes + R"(["1", 1]]]}]})", "shapes[3].outlines[0][2]: expected [x, y]"},
        {"polyline that is no list", R"({"shapes": [{"outlines": [5]}]})",
         "shapes[0].outlines[0]: expected a list of points [x, y]"},
        {"outlines that are no list", R"({"shapes": [{"outlines": {}}]})",
         "shapes[0].outlines: expected a list of polylines"},
        {"not JSON", "{\"shapes\": [\n  {\"id\": 1,}\n]}", "line 2, column 13: not JSON (object is missing after a comma)"},
        {"trailing text", R"({"shapes": []} x)", "line 1, column 16: not JSON (garbage at the end of the document)"},
        {"top level a list", "[]", "design: expected an object {\"shapes\": [...]}"},
        {"unknown top-level key", R"({"shapes": [], "units": "mm"})",
         "units: unknown key (a design holds \"shapes\", \"profiles\" and \"mappings\")"},
        {"no shapes", "{}", "shapes: missing (a design is {\"shapes\": [...]})"},
        {"shapes not a list", R"({"shapes": {}})", "shapes: expected a list of shapes"},
        {"shape not an object", R"({"shapes": [3]})", "shapes[0]: expected a shape object"},
        {"unknown shape key", R"({"shapes": [{"colour": "#000000"}]})", "shapes[0].colour: unknown key"},
        {"escaped unknown key", "{\"shapes\": [{\"\\u001b[2J\": 1}]}", "shapes[0].\\x1b[2J: unknown key"},
        {"id of text", R"({"shapes": [{"id": "3"}]})",
         "shapes[0].id: expected -1 or a whole number from 0 to 2147483646"},
        {"id with a fraction", R"({"shapes": [{"id": 2.5}]})",
         "shapes[0].id: expected -1 or a whole number from 0 to 2147483646"},
        {"id below -1", R"({"shapes": [{"id": -2}]})",
         "shapes[0].id: expected -1 or a whole number from 0 to 2147483646"},
        {"id of the largest int", R"({"shapes": [{"id": 2147483647}]})",
         "shapes[0].id: expected -1 or a whole number from 0 to 2147483646"},
        {"position of one number", R"({"shapes": [{"position": [1]}]})", "shapes[0].position: expected [x, y]"},
        {"scale of a number", R"({"shapes": [{"scale": 2}]})", "shapes[0].scale: expected [sx, sy]"},
        {"rotation of text", R"({"shapes": [{"rotation": "90"}]})", "shapes[0].rotation: expected a finite number"},
        {"rotation beyond single precision", R"({"shapes": [{"rotation": 1e300}]})",
         "shapes[0].rotation: expected a finite number within single precision"},
        {"number beyond double", R"({"shapes": [{"position": [1e999, 0]}]})", "line 1, column 32: not JSON (illegal number)"},
        {"colour by name", R"({"shapes": [{"color": "red"}]})", "shapes[0].color: expected a colour \"#rrggbb\""},
        {"colour with alpha", R"({"shapes": [{"color": "#ff000080"}]})",
         "shapes[0].color: expected a colour \"#rrggbb\""},
        {"colour not hexadecimal", R"({"shapes": [{"color": "#gg0000"}]})",
         "shapes[0].color: expected a colour \"#rrggbb\""},
        {"negative pen width", R"({"shapes": [{"penWidth": -1}]})", "shapes[0].penWidth: expected a number of 0 or more"},
        {"image of another scheme", R"({"shapes": [{"image": "http://example.org/a.png"}]})",
         "shapes[0].image: expected a \"data:\" or \"file:\" URI"},
        {"settings not an object", R"({"shapes": [{"settings": []}]})",
         "shapes[0].settings: expected an object of laser settings"},
        {"unknown setting", R"({"shapes": [{"settings": {"focus": 2}}]})", "shapes[0].settings.focus: unknown key"},
        {"flag of a number", R"({"shapes": [{"settings": {"alsoCut": 1}}]})",
         "shapes[0].settings.alsoCut: expected true or false"},
        {"rasterization mode 2", R"({"shapes": [{"settings": {"rasterizationMode": 2}}]})",
         "shapes[0].settings.rasterizationMode: expected 0 or 1"},
        {"dithering mode 4", R"({"shapes": [{"settings": {"ditheringMode": 4}}]})",
         "shapes[0].settings.ditheringMode: expected a whole number from 0 to 3"},
        {"children not a list", R"({"shapes": [{"children": {}}]})", "shapes[0].children: expected a list of shapes"},
        {"profiles that are no list", R"({"shapes": [], "profiles": {}})", "profiles: expected a list of profiles"},
        {"profile that is no object", R"({"shapes": [], "profiles": ["cut"]})",
         "profiles[0]: expected a profile object {\"name\": ..., \"settings\": {...}}"},
        {"profile without a name", R"({"shapes": [], "profiles": [{"settings": {}}]})",
         "profiles[0].name: missing (a profile is {\"name\": ..., \"settings\": {...}})"},
        {"profile with an empty name", R"({"shapes": [], "profiles": [{"name": ""}]})",
         "profiles[0].name: expected the profile's name, a text that is not empty"},
        {"two profiles of one name", R"({"shapes": [], "profiles": [{"name": "cut"}, {"name": "cut"}]})",
         "profiles[1].name: \"cut\" is already the name of profiles[0]"},
        {"profile with a setting beside its settings", R"({"shapes": [], "profiles": [{"name": "cut", "power": 9}]})",
         "profiles[0].power: unknown key"},
        {"profile with a setting out of range",
         R"({"shapes": [], "profiles": [{"name": "cut", "settings": {"ditheringMode": 7}}]})",
         "profiles[0].settings.ditheringMode: expected a whole number from 0 to 3"},
        {"mappings that are no list", R"({"shapes": [], "mappings": 1})", "mappings: expected a list of mappings"},
        {"mapping that is no object", R"({"shapes": [], "mappings": [[]]})",
         "mappings[0]: expected a mapping object such as {\"color\": \"#ff0000\", \"profile\": ...}"},
        {"mapping of two properties",
         R"({"shapes": [], "profiles": [{"name": "cut"}], "mappings": [{"color": "#ff0000", "id": 3, "profile": "cut"}]})",
         "mappings[0]: expected exactly one of \"color\", \"penWidth\" and \"id\" beside \"profile\""},
        {"mapping of no property", R"({"shapes": [], "profiles": [{"name": "cut"}], "mappings": [{"profile": "cut"}]})",
         "mappings[0]: expected exactly one of \"color\", \"penWidth\" and \"id\" beside \"profile\""},
        {"mapping without a profile", R"({"shapes": [], "mappings": [{"id": 3}]})",
         "mappings[0].profile: missing (a mapping names the profile it maps to)"},
        {"mapping to an unknown profile",
         R"({"shapes": [], "profiles": [{"name": "cut"}], "mappings": [{"id": 3, "profile": "cut"}, {"id": 4, "profile": "engrave"}]})",
         "mappings[1].profile: \"engrave\" is not the name of a profile of the design"},
        {"mapping to a profile of another case", R"({"shapes": [], "profiles": [{"name": "cut"}], "mappings": [{"id": 3, "profile": "Cut"}]})",
         "mappings[0].profile: \"Cut\" is not the name of a profile of the design"},
        {"mapping to a profile by number", R"({"shapes": [], "profiles": [{"name": "cut"}], "mappings": [{"id": 3, "profile": 0}]})",
         "mappings[0].profile: expected the name of a profile of the design"},
        {"mapping of a colour by name", R"({"shapes": [], "mappings": [{"color": "red"}]})",
         "mappings[0].color: expected a colour \"#rrggbb\""},
        {"mapping of a negative width", R"({"shapes": [], "mappings": [{"penWidth": -0.5}]})",
         "mappings[0].penWidth: expected a number of 0 or more"},
        {"mapping of the id -1", R"({"shapes": [], "mappings": [{"id": -1}]})",
         "mappings[0].id: expected a whole number from 0 to 2147483646"},
        {"mapping with an unknown key", R"({"shapes": [], "mappings": [{"colour": "#ff0000"}]})",
         "mappings[0].colour: unknown key"},
        {"fault in a grandchild", R"({"shapes": [{"children": [{}, {"children": [{"scale": [1, "x"]}]}]}]})",
         "shapes[0].children[1].children[0].scale: expected [sx, sy]"},
    };
    // A failed case doesn't end the loop, so one run shows every message that differs, each with
    // the name of its case.
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.json), c.error) << c.name;
}

// This goes through readDesignFile, which takes a path, so errorOf, which hands over JSON text, is
// of no use here.
TEST(DesignFile, FilesThatCannotBeRead)
{
    // The folder and the file in it are deleted when this object goes out of scope, also after a
    // failure.
    QTemporaryDir folder;
    const std::string bad = folder.path().toStdString() + "/bad.json";
    // The stream is a temporary that ends with this statement, which flushes and closes the file.
    // A named stream would still be open, perhaps with the text in its buffer, when the file is
    // read below.
    std::ofstream(bad) << R"({"shapes": [{"id": "x"}]})";
    struct Case {
        const char* name;
        QString path;
        std::string error;
    };
    // The first two faults concern the file itself, so their place is "file". A fault in the
    // content has the same text as one from readDesign, without the path of the file.
    const Case cases[] = {
        {"a directory", folder.path(), "file: not a readable regular file"},
        {"a missing file", folder.path() + "/missing.json", "file: not a readable regular file"},
        {"a faulty file", QString::fromStdString(bad),
         "shapes[0].id: expected -1 or a whole number from 0 to 2147483646"},
    };
    for (const Case& c : cases) {
        try {
            host::readDesignFile(c.path);
            // Reached only if the call above didn't throw. The failure is recorded and the loop
            // goes on with the next case.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const host::DesignFileError& error) {
            EXPECT_EQ(std::string(error.what()), c.error) << c.name;
        }
    }
}
