// A design placed with its profiles and mappings: the profiles join the
// host's, each mapping ties the row of its property to its profile once the
// items have registered their properties, and a mapping no item matches is
// said.
#include "DesignPlacement.h"

#include "LeafEngraving.h"

#include "items/LayoutItem.h"
#include "settings/PrintPropertyMappingModel.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Six mappings, of which three match. Item 1 gets "cut" by its colour, item 2 "mark" by its pen
// width and item 3 "cut" by its id; items 2 and 3 share a colour that no mapping names. Mappings
// 2, 4 and 5 name a colour, an id and a width that none of the items has.
const char* const kDesign = R"({
    "shapes": [
        {"id": 1, "color": "#d02020", "outlines": [[[0, 0], [10, 0], [10, 10], [0, 0]]]},
        {"id": 2, "color": "#2040d0", "penWidth": 0.5, "outlines": [[[0, 0], [10, 0], [10, 10], [0, 0]]]},
        {"id": 3, "color": "#2040d0", "outlines": [[[0, 0], [10, 0], [10, 10], [0, 0]]]}],
    "profiles": [{"name": "cut", "settings": {"power": 90, "speed": 15}},
                 {"name": "mark", "settings": {"power": 20, "speed": 90}}],
    "mappings": [{"color": "#d02020", "profile": "cut"}, {"penWidth": 0.5, "profile": "mark"},
                 {"color": "#00ff00", "profile": "mark"}, {"id": 3, "profile": "cut"},
                 {"id": 77, "profile": "cut"}, {"penWidth": 3, "profile": "cut"}]})";

TEST(DesignPlacement, AddsTheDesignsProfilesAndMapsItsProperties)
{
    // The placement writes its remarks into this stream, so the test can compare them as one text.
    std::ostringstream messages;
    host::DesignPlacement placement(messages);
    // An empty string means that the design was placed; anything else would be printed as the
    // reason of the failure.
    ASSERT_EQ(placement.place(host::readDesign(kDesign), std::nullopt), "");

    const QList<LaserProfile> profiles = placement.hostScene.profileModel.profiles();
    // The design's profiles follow the host's own three, hence the indexes 3 and 4 below.
    ASSERT_EQ(profiles.size(), 5) << "the host's three and the design's two";
    EXPECT_EQ(profiles[3].name, QStringLiteral("cut"));
    EXPECT_EQ(profiles[4].name, QStringLiteral("mark"));
    // Only the mappings that found an item have a row: six in the design less the three reported
    // in the messages.
    EXPECT_EQ(placement.hostScene.mappingModel.rowCount(), 3);
    // The number in brackets is the mapping's index in the design file, not its row in the model.
    // Mappings that apply say nothing.
    EXPECT_EQ(messages.str(), "mappings[2]: no item has the colour #00ff00, so the mapping applies to nothing\n"
                              "mappings[4]: no item has the id 77, so the mapping applies to nothing\n"
                              "mappings[5]: no item has the pen width 3, so the mapping applies to nothing\n");

    struct Expected {
        int id;
        double power;
        double speed;
    };
    const SettingsResolver resolver = host::hubResolver(placement.hostScene.settingsHub);
    // The settings are asked for the way an engraving gets them, through the resolver and the
    // item, so this checks that the mapped rows take effect and not just that they exist. "cut" is
    // 90 and 15, "mark" 20 and 90.
    for (const Expected& expected : {Expected{1, 90, 15}, Expected{2, 20, 90}, Expected{3, 90, 15}}) {
        const LayoutItem* item = placement.hostScene.scene.itemById(expected.id);
        // The item is used through its pointer below, so a missing one has to end the test.
        ASSERT_NE(item, nullptr) << expected.id;
        const host::LeafEngraving engraving = host::leafEngraving(item, resolver);
        EXPECT_EQ(engraving.settings.power, expected.power) << "item " << expected.id;
        EXPECT_EQ(engraving.settings.speed, expected.speed) << "item " << expected.id;
        EXPECT_TRUE(engraving.cut) << "item " << expected.id;
        EXPECT_FALSE(engraving.raster) << "item " << expected.id;
    }
}

// The scene counts leaves' colours and pen widths only; a mapping of a
// colour or width that only a group carries still gives its members their
// settings.
TEST(DesignPlacement, MapsAColourOrWidthOnlyAGroupCarries)
{
    // #ff0000 and the width 0.25 stand only on the groups 1 and 2. Item 11 has a colour of its own
    // that no mapping names, while item 12 has one that is mapped to "blue".
    const char* const design = R"({
        "shapes": [
            {"id": 1, "color": "#ff0000", "children": [
                {"id": 11, "color": "#00ff00", "outlines": [[[0, 0], [10, 0], [10, 10], [0, 0]]]},
                {"id": 12, "color": "#0000ff", "outlines": [[[20, 0], [30, 0], [30, 10], [20, 0]]]}]},
            {"id": 2, "penWidth": 0.25, "children": [
                {"id": 21, "outlines": [[[0, 0], [10, 0], [10, 10], [0, 0]]]},
                {"id": 22, "outlines": [[[20, 0], [30, 0], [30, 10], [20, 0]]]}]}],
        "profiles": [{"name": "red", "settings": {"power": 81, "speed": 18}},
                     {"name": "blue", "settings": {"power": 71, "speed": 17}},
                     {"name": "thin", "settings": {"power": 61, "speed": 16}}],
        "mappings": [{"color": "#ff0000", "profile": "red"}, {"color": "#0000ff", "profile": "blue"},
                     {"penWidth": 0.25, "profile": "thin"}]})";
    std::ostringstream messages;
    host::DesignPlacement placement(messages);
    ASSERT_EQ(placement.place(host::readDesign(design), std::nullopt), "");
    // No remark at all: a property that only a group carries counts as matched.
    EXPECT_EQ(messages.str(), "");
    EXPECT_EQ(placement.hostScene.mappingModel.rowCount(), 3);

    const SettingsResolver resolver = host::hubResolver(placement.hostScene.settingsHub);
    // Item 11 falls back to its group's "red" with 81, but item 12 keeps "blue" with 71, so a
    // mapping of the item's own colour goes before its group's. Items 21 and 22 both get 61 from
    // the width of group 2.
    const std::pair<int, double> powers[] = {{11, 81}, {12, 71}, {21, 61}, {22, 61}};
    for (const auto& [id, power] : powers) {
        const LayoutItem* item = placement.hostScene.scene.itemById(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(host::leafEngraving(item, resolver).settings.power, power) << "item " << id;
    }
}

} // namespace
