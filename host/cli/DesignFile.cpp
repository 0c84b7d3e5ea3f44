// Reader of design files with exact checks that name the faulty place.
#include "DesignFile.h"

#include "DesignChecks.h"
#include "PrintableText.h"

#include "platform/RegularFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <map>

namespace host {
namespace {

// A double, because JSON numbers are read as doubles and compared before they are converted. It
// stops one short of INT_MAX so that the id check can add one to any given id.
constexpr double kMaxItemId = INT_MAX - 1.0;

// Being noreturn, it lets the readers below use a value right after the check that guards it.
[[noreturn]] void fail(const std::string& place, const std::string& problem)
{
    throw DesignFileError(place, problem);
}

// The top level has an empty place, so a key there stands alone without a leading dot. The key is
// text from the file and is escaped before it enters a message.
std::string keyPlace(const std::string& place, const QString& key)
{
    const std::string shownKey = printableExcerpt(key.toStdString());
    return place.empty() ? shownKey : place + "." + shownKey;
}

std::string indexPlace(const std::string& place, int index)
{
    return place + "[" + std::to_string(index) + "]";
}

double finiteNumber(const QJsonValue& value, const std::string& place)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        fail(place, "expected a finite number");
    return value.toDouble();
}

// A value such as 1e39 is finite as a double but beyond the largest float, where the conversion
// would be undefined. Values within range are rounded to the nearest float.
float singleNumber(const QJsonValue& value, const std::string& place)
{
    const double number = finiteNumber(value, place);
    if (std::fabs(number) > FLT_MAX)
        fail(place, "expected a finite number within single precision");
    return static_cast<float>(number);
}

// JSON does not tell 3 from 3.0, so both are accepted and 3.5 is refused. `low` and `high` must
// lie within int, since the range check is what keeps the final conversion defined. `expected` is
// the whole message for every kind of fault.
int wholeNumber(const QJsonValue& value, const std::string& place, double low, double high, const char* expected)
{
    if (!value.isDouble())
        fail(place, expected);
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || number < low || number > high)
        fail(place, expected);
    return static_cast<int>(number);
}

float penWidth(const QJsonValue& value, const std::string& place)
{
    const float width = singleNumber(value, place);
    if (width < 0.0f)
        fail(place, "expected a number of 0 or more");
    return width;
}

// Neither 0 and 1 nor the text "true" is taken for a boolean; toBool() alone would read them as
// false.
bool boolean(const QJsonValue& value, const std::string& place)
{
    if (!value.isBool())
        fail(place, "expected true or false");
    return value.toBool();
}

// A value that is not an array gives an empty one here, which the checks then refuse; the elements
// are looked at only once there are known to be two.
QPointF pair(const QJsonValue& value, const std::string& place, const char* expected)
{
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != 2 || !array.at(0).isDouble() || !array.at(1).isDouble()
        || !std::isfinite(array.at(0).toDouble()) || !std::isfinite(array.at(1).toDouble()))
        fail(place, expected);
    return QPointF(array.at(0).toDouble(), array.at(1).toDouble());
}

// The explicit test matters because toArray() gives an empty list for any other type, so a
// mistyped value would pass as a list without entries.
QJsonArray list(const QJsonValue& value, const std::string& place, const char* expected)
{
    if (!value.isArray())
        fail(place, expected);
    return value.toArray();
}

QJsonObject object(const QJsonValue& value, const std::string& place, const char* expected)
{
    if (!value.isObject())
        fail(place, expected);
    return value.toObject();
}

// QColor also understands names such as "red" and short forms such as "#f00"; the test on length
// and digits keeps those out, so each colour has one way of being written. A value that is not
// text reads as empty and fails the same test.
QColor colour(const QJsonValue& value, const std::string& place)
{
    const QString text = value.toString();
    const bool hex = text.size() == 7 && text.startsWith(QLatin1Char('#'))
        && text.mid(1).toStdString().find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    if (!value.isString() || !hex)
        fail(place, "expected a colour \"#rrggbb\"");
    return QColor(text);
}

// Only the prefix is tested, in lower case; whether the reference leads to an image is left to
// checkDesign, which in turn relies on there being just these two schemes.
QString imageUri(const QJsonValue& value, const std::string& place)
{
    const QString text = value.toString();
    if (!value.isString() || !(text.startsWith(QLatin1String("data:")) || text.startsWith(QLatin1String("file:"))))
        fail(place, "expected a \"data:\" or \"file:\" URI");
    return text;
}

// Neither an empty list nor an empty polyline is refused, and polylines are kept as written,
// without being closed.
std::vector<std::vector<QPointF>> outlines(const QJsonValue& value, const std::string& place)
{
    std::vector<std::vector<QPointF>> polylines;
    const QJsonArray lines = list(value, place, "expected a list of polylines");
    for (int k = 0; k < lines.size(); ++k) {
        const std::string linePlace = indexPlace(place, k);
        const QJsonArray points = list(lines.at(k), linePlace, "expected a list of points [x, y]");
        // The reference stays valid because `polylines` does not grow again until this line's
        // points are all read.
        std::vector<QPointF>& polyline = polylines.emplace_back();
        polyline.reserve(static_cast<std::size_t>(points.size()));
        for (int p = 0; p < points.size(); ++p)
            polyline.push_back(pair(points.at(p), indexPlace(linePlace, p), "expected [x, y]"));
    }
    return polylines;
}

// Reads each key of `fields` with its reader; any other key is refused.
void readFields(const QJsonObject& object, const std::string& place,
                const std::map<QString, std::function<void(const QJsonValue&, const std::string&)>>& fields)
{
    // A key that is absent calls no reader, so its field keeps its default; a caller that requires
    // a key has to note for itself that it was read. Calls follow the object's iteration and not
    // the table, so no reader may count on another having run before it.
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        const std::string fieldPlace = keyPlace(place, entry.key());
        const auto field = fields.find(entry.key());
        if (field == fields.end())
            fail(fieldPlace, "unknown key");
        field->second(entry.value(), fieldPlace);
    }
}

// Settings left out of the file keep the defaults of PrintSettings, so an empty object is valid.
PrintSettings settings(const QJsonValue& value, const std::string& place)
{
    PrintSettings read;
    // Makes a reader that writes to one field of `read` by reference. That is sound because the
    // table is used up inside the readFields call, while `read` is still in place.
    const auto number = [](double& target) {
        return [&target](const QJsonValue& v, const std::string& at) { target = finiteNumber(v, at); };
    };
    const auto flag = [](bool& target) {
        return [&target](const QJsonValue& v, const std::string& at) { target = boolean(v, at); };
    };
    readFields(object(value, place, "expected an object of laser settings"), place,
               {{"extraValue", number(read.extraValue)},
                {"frequency", number(read.frequency)},
                {"power", number(read.power)},
                {"speed", number(read.speed)},
                {"rasterize", flag(read.rasterize)},
                {"alsoCut", flag(read.alsoCut)},
                {"invertColors", flag(read.invertColors)},
                {"rasterizationMode",
                 [&](const QJsonValue& v, const std::string& at) {
                     read.rasterizationMode = wholeNumber(v, at, 0, 1, "expected 0 or 1");
                 }},
                {"ditheringMode",
                 [&](const QJsonValue& v, const std::string& at) {
                     read.ditheringMode = wholeNumber(v, at, 0, 3, "expected a whole number from 0 to 3");
                 }},
                {"textureFilter", [&](const QJsonValue& v, const std::string& at) {
                     // The range is all of int, so only a fraction or a number too large for int
                     // is refused.
                     read.textureFilter = wholeNumber(v, at, INT_MIN, INT_MAX, "expected a whole number");
                 }}});
    return read;
}

// Calls itself for "children", so a group is read by the same rules as a leaf, and the place grows
// with each level, as in "shapes[0].children[1].scale". Qt's JSON parser refuses documents nested
// too deeply, which bounds the recursion.
PrintShape shape(const QJsonValue& value, const std::string& place)
{
    PrintShape read;
    readFields(object(value, place, "expected a shape object"), place,
               {{"id",
                 [&](const QJsonValue& v, const std::string& at) {
                     // -1 is the same as leaving the id out. Whether two shapes share an id cannot
                     // be seen from one shape, so checkDesign looks at that later.
                     read.id = wholeNumber(v, at, -1, kMaxItemId, "expected -1 or a whole number from 0 to 2147483646");
                 }},
                {"position",
                 [&](const QJsonValue& v, const std::string& at) { read.position = pair(v, at, "expected [x, y]"); }},
                {"rotation", [&](const QJsonValue& v, const std::string& at) { read.rotation = singleNumber(v, at); }},
                {"scale",
                 [&](const QJsonValue& v, const std::string& at) { read.scale = pair(v, at, "expected [sx, sy]"); }},
                {"color", [&](const QJsonValue& v, const std::string& at) { read.color = colour(v, at); }},
                {"penWidth", [&](const QJsonValue& v, const std::string& at) { read.penWidth = penWidth(v, at); }},
                {"outlines", [&](const QJsonValue& v, const std::string& at) { read.outlines = outlines(v, at); }},
                {"image", [&](const QJsonValue& v, const std::string& at) { read.imageUri = imageUri(v, at); }},
                {"settings",
                 [&](const QJsonValue& v, const std::string& at) {
                     // hasSettings records that the key was present, so "settings": {} counts as
                     // given although each value in it is a default.
                     read.settings = settings(v, at);
                     read.hasSettings = true;
                 }},
                {"children", [&](const QJsonValue& v, const std::string& at) {
                     const QJsonArray children = list(v, at, "expected a list of shapes");
                     for (int k = 0; k < children.size(); ++k)
                         read.children.push_back(shape(children.at(k), indexPlace(at, k)));
                 }}});
    return read;
}

// The name is required and the settings are optional; a profile without them has the default ones.
LaserProfile profile(const QJsonValue& value, const std::string& place)
{
    LaserProfile read;
    // Set by the reader of "name", because readFields does not report a key that is absent.
    bool named = false;
    readFields(object(value, place, "expected a profile object {\"name\": ..., \"settings\": {...}}"), place,
               {{"name",
                 [&](const QJsonValue& v, const std::string& at) {
                     if (!v.isString() || v.toString().isEmpty())
                         fail(at, "expected the profile's name, a text that is not empty");
                     read.name = v.toString();
                     named = true;
                 }},
                {"settings", [&](const QJsonValue& v, const std::string& at) { read.settings = settings(v, at); }}});
    if (!named)
        fail(place + ".name", "missing (a profile is {\"name\": ..., \"settings\": {...}})");
    return read;
}

// Names must be unique because mappings refer to profiles by name alone.
std::vector<LaserProfile> profiles(const QJsonValue& value)
{
    std::vector<LaserProfile> read;
    const QJsonArray entries = list(value, "profiles", "expected a list of profiles");
    for (int k = 0; k < entries.size(); ++k) {
        const std::string place = indexPlace("profiles", k);
        read.push_back(profile(entries.at(k), place));
        // Compares the new profile with those before it, so the later one is reported: with the
        // names a, b, a the fault is at "profiles[2].name", and the message points to profiles[0].
        // Names that differ only in case are different.
        for (int other = 0; other < k; ++other) {
            if (read[std::size_t(other)].name == read.back().name)
                fail(place + ".name", "\"" + printableExcerpt(read.back().name.toStdString())
                                          + "\" is already the name of " + indexPlace("profiles", other));
        }
    }
    return read;
}

// `known` must already hold all the profiles of the design, as a name that is not in it is
// refused.
DesignMapping mapping(const QJsonValue& value, const std::string& place, const std::vector<LaserProfile>& known)
{
    DesignMapping read;
    int properties = 0;
    bool hasProfile = false;
    // Counts the properties as well as storing the latest. With "color" and "id" in one mapping
    // the count is 2, and the mapping is refused below whichever of them was stored.
    const auto property = [&](PrintProperty taken) {
        read.property = taken;
        ++properties;
    };
    readFields(object(value, place, "expected a mapping object such as {\"color\": \"#ff0000\", \"profile\": ...}"),
               place,
               {{"color", [&](const QJsonValue& v, const std::string& at) { property(PrintProperty::ofColor(colour(v, at))); }},
                {"penWidth",
                 [&](const QJsonValue& v, const std::string& at) { property(PrintProperty::ofWidth(penWidth(v, at))); }},
                {"id",
                 [&](const QJsonValue& v, const std::string& at) {
                     // Unlike a shape's id this starts at 0, since -1 stands for no id and could
                     // not name a shape. An id that no shape has is not refused here.
                     property(PrintProperty::ofId(
                         wholeNumber(v, at, 0, kMaxItemId, "expected a whole number from 0 to 2147483646")));
                 }},
                {"profile", [&](const QJsonValue& v, const std::string& at) {
                     if (!v.isString())
                         fail(at, "expected the name of a profile of the design");
                     read.profile = v.toString();
                     hasProfile = true;
                     const bool found = std::any_of(known.begin(), known.end(),
                                                    [&](const LaserProfile& p) { return p.name == read.profile; });
                     if (!found)
                         fail(at, "\"" + printableExcerpt(read.profile.toStdString())
                                      + "\" is not the name of a profile of the design");
                 }}});
    // Catches both a mapping without a property (0) and one with several (2 or 3).
    if (properties != 1)
        fail(place, "expected exactly one of \"color\", \"penWidth\" and \"id\" beside \"profile\"");
    if (!hasProfile)
        fail(place + ".profile", "missing (a mapping names the profile it maps to)");
    return read;
}

// The order of the file is kept, and two mappings for the same property are not compared with each
// other.
std::vector<DesignMapping> mappings(const QJsonValue& value, const std::vector<LaserProfile>& known)
{
    std::vector<DesignMapping> read;
    const QJsonArray entries = list(value, "mappings", "expected a list of mappings");
    for (int k = 0; k < entries.size(); ++k)
        read.push_back(mapping(entries.at(k), indexPlace("mappings", k), known));
    return read;
}

// "line L, column C" of a byte offset into `json`.
std::string textPlace(const QByteArray& json, int offset)
{
    int line = 1;
    int column = 1;
    for (int k = 0; k < offset && k < json.size(); ++k) {
        if (json.at(k) == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

} // namespace

// what() gives the place and the problem in one line, e.g. "shapes[1].penWidth: expected a number
// of 0 or more".
DesignFileError::DesignFileError(const std::string& place, const std::string& problem)
    : std::runtime_error(place + ": " + problem)
{
}

// Checks the form only: ids may still clash and relative image references are left as written
// until checkDesign runs, which readDesignFile takes care of. The first fault ends the reading, so
// no partly read design is returned.
Design readDesign(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        fail(textPlace(json, error.offset), "not JSON (" + error.errorString().toStdString() + ")");
    if (!document.isObject())
        fail("design", "expected an object {\"shapes\": [...]}");
    const QJsonObject top = document.object();
    // Done before looking for "shapes", so a misspelt "shape" is reported as an unknown key rather
    // than as a missing list.
    for (auto entry = top.begin(); entry != top.end(); ++entry) {
        if (entry.key() != QLatin1String("shapes") && entry.key() != QLatin1String("profiles")
            && entry.key() != QLatin1String("mappings"))
            fail(keyPlace(std::string(), entry.key()),
                 "unknown key (a design holds \"shapes\", \"profiles\" and \"mappings\")");
    }
    if (!top.contains(QLatin1String("shapes")))
        fail("shapes", "missing (a design is {\"shapes\": [...]})");
    // The key must be there, but its list may be empty, which gives a design without shapes.
    const QJsonArray shapes = list(top.value(QLatin1String("shapes")), "shapes", "expected a list of shapes");
    Design read;
    read.shapes.reserve(static_cast<std::size_t>(shapes.size()));
    for (int k = 0; k < shapes.size(); ++k)
        read.shapes.push_back(shape(shapes.at(k), indexPlace("shapes", k)));
    // The mappings name the profiles, so the profiles are read first
    // wherever they stand in the file.
    if (top.contains(QLatin1String("profiles")))
        read.profiles = profiles(top.value(QLatin1String("profiles")));
    // In a design without "profiles" the list passed on is empty, so any mapping that names a
    // profile is refused.
    if (top.contains(QLatin1String("mappings")))
        read.mappings = mappings(top.value(QLatin1String("mappings")), read.profiles);
    return read;
}

// Form comes first and checkDesign second, because the latter works on shapes already read. It may
// rewrite image references in `design`, so the shapes must be used from here on and not read again
// from the text.
Design readDesignFile(const QString& path)
{
    QByteArray json;
    if (!platform::readRegularFile(path, json))
        fail("file", "not a readable regular file");
    Design design = readDesign(json);
    // The folder is that of the design file and not the working directory, so a design can be
    // moved together with its images.
    checkDesign(design.shapes, QFileInfo(path).absolutePath());
    return design;
}

} // namespace host
