// Property mappings: the mapping model with the property uses it holds,
// mapping a property to a profile through the hub, and the resolution of an
// item's settings, also after its items moved between jobs.
#include "settings/PrintPropertyMappingModel.h"

#include "TestScene.h"
#include "commands/CommandGroup.h"
#include "commands/MoveItemToJobCommand.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"
#include "settings/LaserProfileModel.h"
#include "settings/PrintPropertyModel.h"
#include "settings/SettingsHub.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using testsupport::TestScene;

// Checks how mappings from a print property to a laser profile are stored and then used to resolve
// the settings of an item. A fixture joins a property model, a profile model and a mapping model
// in one hub. Tests register property uses first, because a mapping points at existing rows
// through persistent indexes, then append mappings and let the hub resolve a shape. The models are
// tied together by use counts: the mapping model holds uses of property rows, and a row whose
// count falls to zero disappears. The last test takes the same path in a full scene, where
// undoable commands move the mapped items.
LaserProfile profileWith(const char* name, double power, double speed)
{
    LaserProfile profile{QString::fromUtf8(name), PrintSettings()};
    profile.settings.power = power;
    profile.settings.speed = speed;
    // Frequency follows from power, 9000 for Cut and 4000 for Engrave, so a comparison of whole
    // settings tells the two profiles apart by it as well.
    profile.settings.frequency = power * 100;
    profile.settings.ditheringMode = PrintSettings::Ordered8x8;
    return profile;
}

// A hub with its three models, without a scene.
class Mappings : public ::testing::Test {
protected:
    Mappings()
    {
        hub.propertyModel = &properties;
        hub.profileModel = &profiles;
        hub.mappingModel = &mappings;
        profiles.appendProfile(cut);
        profiles.appendProfile(engrave);
    }

    // A property without a row gives 0, the same as a row with no uses. Tests that need to know
    // whether the row is gone ask findProperty() or rowCount() instead.
    int useCountOf(const PrintProperty& property) const
    {
        const int row = properties.findProperty(property);
        return row < 0 ? 0 : properties.propertyAt(row).useCount.load();
    }
    // The indexes are persistent, so a mapping follows its rows when earlier ones are removed and
    // turns invalid when its own row goes.
    PrintPropertyMapping mappingOf(int propertyRow, int profileRow) const
    {
        return PrintPropertyMapping{QPersistentModelIndex(properties.index(propertyRow, 0)),
                                    QPersistentModelIndex(profiles.index(profileRow, 0))};
    }

    // The constructor appends Cut before Engrave, so in mappingOf() and in the case tables profile
    // row 0 is Cut and row 1 is Engrave.
    const LaserProfile cut = profileWith("Cut", 90, 5);
    const LaserProfile engrave = profileWith("Engrave", 40, 70);
    // The order of these members matters. The mapping model is built on the property model and
    // gives its uses back when destroyed, so it must be declared after it and thereby die before
    // it.
    PrintPropertyModel properties;
    LaserProfileModel profiles;
    PrintPropertyMappingModel mappings{&properties};
    SettingsHub hub;
};

PrintShape shapeOf(QColor color, float penWidth)
{
    PrintShape shape;
    shape.color = color;
    shape.penWidth = penWidth;
    return shape;
}

// Power 33 and speed 44 occur in neither profile and rasterize is on, so a result shows both where
// its values came from and whether resolution switched raster off.
PrintSettings ownSettings()
{
    PrintSettings settings;
    settings.power = 33;
    settings.speed = 44;
    settings.rasterize = true;
    return settings;
}

// Matching mappings are applied in list order and each replaces the settings as a whole, so the
// last match decides. Without a match the item's own settings come back, but with rasterize
// cleared. That is why the expected values are a profile's settings or ownWithoutRaster, never own
// itself.
TEST_F(Mappings, ResolutionByTheMappingsInListOrder)
{
    // Rows: colour #ff0000, width 2, id 7, kind 0; mappings added per case.
    hub.registerPropertyUse(PrintProperty::ofColor(QColor("#ff0000")));
    hub.registerPropertyUse(PrintProperty::ofWidth(2.0f));
    hub.registerPropertyUse(PrintProperty::ofId(7));
    hub.registerPropertyUse(PrintProperty(PrintProperty::None, QColor(), 0, 0, 1));
    const PrintSettings own = ownSettings();
    PrintSettings ownWithoutRaster = own;
    ownWithoutRaster.rasterize = false;
    struct Case {
        const char* name;
        // Property rows follow the order of registration above. {{0, 0}, {1, 1}} maps red to Cut
        // and then width 2 to Engrave, and {3, 1} maps the kind 0 row to Engrave.
        QList<QPair<int, int>> mapped; // (property row, profile row)
        PrintShape shape;
        int itemId;
        bool inGroup;
        PrintSettings expected;
    };
    const Case cases[] = {
        {"no mappings keep the settings, raster off", {}, shapeOf(Qt::red, 2), 7, false, ownWithoutRaster},
        {"colour then width: the later wins", {{0, 0}, {1, 1}}, shapeOf(Qt::red, 2), 1, false, engrave.settings},
        {"width then colour: the later wins", {{1, 1}, {0, 0}}, shapeOf(Qt::red, 2), 1, false, cut.settings},
        {"a colour ignores the shape's alpha", {{0, 1}}, shapeOf(QColor(255, 0, 0, 128), 1), 1, false,
         engrave.settings},
        {"an unmatched mapping changes nothing", {{2, 0}}, shapeOf(Qt::blue, 1), 8, false, ownWithoutRaster},
        {"an id matches in a group too", {{2, 0}}, shapeOf(Qt::blue, 1), 7, true, cut.settings},
        {"kind 0 matches outside a group", {{3, 1}}, shapeOf(Qt::blue, 1), 8, false, engrave.settings},
        {"kind 0 matches nothing in a group", {{3, 1}}, shapeOf(Qt::blue, 1), 8, true, ownWithoutRaster},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one mapping model, so what an earlier case appended has to go first or
        // it could still match here.
        mappings.removeRows(0, mappings.rowCount());
        for (const auto& pair : c.mapped)
            mappings.appendMapping(mappingOf(pair.first, pair.second));
        const PrintSettings resolved = hub.resolveItemSettings(c.shape, c.itemId, own, c.inGroup);
        // Both settings are wrapped in a profile of the same name, which borrows the comparison of
        // LaserProfile and leaves the settings as the one thing that can differ.
        EXPECT_EQ((LaserProfile{"", resolved}), (LaserProfile{"", c.expected}));
    }
}

// Three mappings are incomplete in different ways: the first loses its property row, the second
// its profile row, and the third never had either. None of them may change the outcome, so power
// 33 and speed 44 come back with rasterize off.
TEST_F(Mappings, AMappingWhoseRowIsGoneMatchesNothing)
{
    hub.registerPropertyUse(PrintProperty::ofId(7));
    hub.registerPropertyUse(PrintProperty::ofId(8));
    profiles.appendProfile(profileWith("Gone", 1, 1));
    mappings.appendMapping(mappingOf(0, 0));       // id 7 -> Cut
    mappings.appendMapping(mappingOf(1, 2));       // id 8 -> Gone
    mappings.appendMapping(PrintPropertyMapping{}); // a fresh row
    // This moves id 8 from row 1 up to row 0. The second mapping follows it through its persistent
    // index, so that mapping is broken by the removed profile alone.
    properties.removeProperty(0);
    profiles.removeRows(2, 1);
    // Both broken mappings would once have read as kind 0 or as ten zeros.
    ASSERT_FALSE(mappings.mappings()[0].property.isValid());
    ASSERT_FALSE(mappings.mappings()[1].profile.isValid());
    const PrintSettings own = ownSettings();
    // Id 7 has lost its property row, id 8 still has one but no profile behind its mapping, and id
    // 9 was never registered.
    for (const int id : {7, 8, 9}) {
        SCOPED_TRACE(id);
        const PrintSettings resolved = hub.resolveItemSettings(shapeOf(Qt::red, 1), id, own, false);
        EXPECT_EQ(resolved.power, own.power);
        EXPECT_EQ(resolved.speed, own.speed);
        EXPECT_FALSE(resolved.rasterize);
    }
}

// Red becomes property row 0 and the NaN width row 1. A call that finds both rows appends a
// mapping without looking for an equal one, so the list may hold duplicates; a call that misses
// either row leaves the list as it was.
TEST_F(Mappings, MapPropertyToProfileFindsBothRowsOrAddsNothing)
{
    hub.registerPropertyUse(PrintProperty::ofColor(Qt::red));
    // NaN is unequal to itself under ==, so a plain comparison of widths would never find this row
    // again. The lookup has to treat two NaN widths as the same property.
    hub.registerPropertyUse(PrintProperty::ofWidth(std::numeric_limits<float>::quiet_NaN()));
    const PrintProperty red(PrintProperty::Color, Qt::red, 0, -1, 0);
    hub.mapPropertyToProfile(PrintProperty(PrintProperty::Color, Qt::blue, 0, -1, 0), cut);
    hub.mapPropertyToProfile(red, profileWith("Unknown", 1, 1));
    EXPECT_EQ(mappings.rowCount(), 0) << "a property or profile that is not there adds nothing";
    hub.mapPropertyToProfile(red, engrave);
    hub.mapPropertyToProfile(red, engrave);
    hub.mapPropertyToProfile(PrintProperty::ofWidth(std::numeric_limits<float>::quiet_NaN()), cut);
    ASSERT_EQ(mappings.rowCount(), 3) << "the same pair twice gives two rows; a NaN width is found";
    EXPECT_EQ(mappings.mappings()[0], mappings.mappings()[1]);
    EXPECT_EQ(mappings.mappings()[0], mappingOf(0, 1));
    EXPECT_EQ(mappings.mappings()[2], mappingOf(1, 0));
    EXPECT_EQ(mappings.data(mappings.index(0, 0), Qt::DisplayRole).toString(), QString("Color #ff0000 \u2192 Engrave"));
}

// The count of a row is its registered item uses plus one while at least one mapping refers to it.
// Red goes from 1 to 2 with its first mapping and stays there with the second, drops to 1 when the
// item use is released, and loses its row when the last mapping leaves it.
TEST_F(Mappings, TheModelHoldsOneUseOfEachRowItRefersTo)
{
    const PrintProperty red = PrintProperty::ofColor(Qt::red);
    const PrintProperty blue = PrintProperty::ofColor(Qt::blue);
    hub.registerPropertyUse(red);
    hub.registerPropertyUse(blue);
    mappings.appendMapping(mappingOf(0, 0));
    mappings.appendMapping(mappingOf(0, 1));
    EXPECT_EQ(useCountOf(red), 2) << "one use for the two mappings of the row";

    hub.releasePropertyUse(red);
    ASSERT_EQ(properties.rowCount(), 2) << "the last item use leaves the mapped row in place";
    hub.registerPropertyUse(red);
    EXPECT_EQ(properties.rowCount(), 2) << "registered again, the property finds its row";
    EXPECT_EQ(useCountOf(red), 2);
    // From here on red is held by the mapping model alone, which lets the steps below show the
    // moment its row goes.
    hub.releasePropertyUse(red);

    // Re-pointing the second mapping to blue takes a use of blue; red stays
    // held by the first.
    mappings.setData(mappings.index(1, 0), QVariant::fromValue(mappingOf(1, 1)), Qt::EditRole);
    EXPECT_EQ(useCountOf(red), 1);
    EXPECT_EQ(useCountOf(blue), 2);
    // Row 0 is the last mapping that points at red. Red falls from 1 to 0 and its row is removed,
    // while blue keeps 2, one from its item use and one from the remaining mapping.
    mappings.removeRows(0, 1);
    EXPECT_EQ(properties.findProperty(red), -1) << "the last mapping of a row without items gives it back";
    EXPECT_EQ(useCountOf(blue), 2);
}

TEST_F(Mappings, InsertedRowsAreEmptyAndRangesAreChecked)
{
    hub.registerPropertyUse(PrintProperty::ofId(3));
    // The list is still empty, so row 1 lies past its end. Asking for 0 rows is refused as well,
    // not reported as a success.
    EXPECT_FALSE(mappings.insertRows(1, 1));
    EXPECT_FALSE(mappings.insertRows(0, 0));
    ASSERT_TRUE(mappings.insertRows(0, 2));
    ASSERT_EQ(mappings.rowCount(), 2);
    EXPECT_EQ(mappings.data(mappings.index(0, 0), Qt::EditRole).value<PrintPropertyMapping>(), PrintPropertyMapping());
    EXPECT_EQ(mappings.data(mappings.index(0, 0), Qt::DisplayRole).toString(), QString("no property \u2192 no profile"));
    EXPECT_TRUE(mappings.flags(mappings.index(0, 0)).testFlag(Qt::ItemIsEditable));
    // Reading a mapping out of a QVariant that holds an int would give a default mapping, so the
    // type has to be checked before storing or the row would silently be emptied.
    EXPECT_FALSE(mappings.setData(mappings.index(0, 0), QVariant(3), Qt::EditRole));
    // Rows 1 and 2 are asked for, but the list ends at row 1. The request is refused as a whole,
    // not shortened to the row that exists.
    EXPECT_FALSE(mappings.removeRows(1, 2));
    EXPECT_EQ(mappings.rowCount(), 2);
    ASSERT_TRUE(mappings.setData(mappings.index(1, 0), QVariant::fromValue(mappingOf(0, 0)), Qt::EditRole));
    EXPECT_EQ(useCountOf(PrintProperty::ofId(3)), 2);
    EXPECT_TRUE(mappings.removeRows(0, 2));
    // Row 0 was empty and held no use, row 1 held one. After both are gone the count is back at
    // the single use registered at the start.
    EXPECT_EQ(useCountOf(PrintProperty::ofId(3)), 1);
}

// The inner block ends the mapping model while the property model lives on. Id 1 goes from 2 to 1
// when its item use is released and to 0 when the mapping model is destroyed, which removes its
// row. Id 2 goes from 2 to 1 and stays.
TEST(MappingModelLifetime, DestroyingTheModelGivesItsUsesBack)
{
    PrintPropertyModel properties;
    SettingsHub hub;
    hub.propertyModel = &properties;
    hub.registerPropertyUse(PrintProperty::ofId(1));
    hub.registerPropertyUse(PrintProperty::ofId(2));
    {
        PrintPropertyMappingModel mappings(&properties);
        // The profile index is left invalid. A mapping without a profile still holds a use of its
        // property.
        mappings.appendMapping(PrintPropertyMapping{QPersistentModelIndex(properties.index(0, 0)), {}});
        mappings.appendMapping(PrintPropertyMapping{QPersistentModelIndex(properties.index(1, 0)), {}});
        hub.releasePropertyUse(PrintProperty::ofId(1));
        EXPECT_EQ(properties.rowCount(), 2);
    }
    ASSERT_EQ(properties.rowCount(), 1);
    EXPECT_EQ(properties.propertyAt(0).id, 2);
    EXPECT_EQ(properties.propertyAt(0).useCount.load(), 1);
}

// The mapped items move between jobs as a pack or a "Move to" does: every
// use of their properties is released and registered again.
TEST(MappingScenario, MappingsSurviveMovesBetweenJobsAndTheirUndo)
{
    TestScene f;
    f.scene.createJob(1, 0, 1);
    LayoutItem* byId = f.makeItem(QRectF(10, 10, 20, 20), QColor("#112233"), 1.0f);
    LayoutItem* byColour = f.makeItem(QRectF(40, 10, 20, 20), QColor("#c01010"), 2.0f);
    LayoutItem* untouched = f.makeItem(QRectF(70, 10, 20, 20), QColor("#2020c0"), 3.0f);
    for (LayoutItem* item : {byId, byColour, untouched})
        f.scene.addItem(item);
    const QList<LaserProfile> profiles = f.settingsHub.profiles();
    ASSERT_GE(profiles.size(), 2);
    f.settingsHub.mapPropertyToProfile(PrintProperty(PrintProperty::Id, QColor(), 0, byId->id, 0), profiles[0]);
    f.settingsHub.mapPropertyToProfile(PrintProperty(PrintProperty::Color, QColor("#c01010"), 0, -1, 0), profiles[1]);
    ASSERT_EQ(f.mappingModel.rowCount(), 2);
    // Counted after mapping and before the moves, so a row that is dropped or registered twice on
    // the way shows up as a difference.
    const int propertyRows = f.propertyModel.rowCount();

    QList<std::shared_ptr<EditCommand>> moves;
    for (LayoutItem* item : {byId, byColour})
        moves.append(std::make_shared<MoveItemToJobCommand>(&f.scene, item, 1));
    // The two moves form one group, so a single undo() or redo() carries both items. While an item
    // is between jobs, the use held by the mapping model keeps the property row in place; without
    // it the row would go and the mapping's persistent index would turn invalid.
    f.commandProcessor.execute(std::make_shared<CommandGroup>(&f.scene, moves), true);
    ASSERT_EQ(f.scene.jobIdOfItem(byId), 1);
    f.commandProcessor.undo();
    ASSERT_EQ(f.scene.jobIdOfItem(byId), 0);
    f.commandProcessor.redo();
    ASSERT_EQ(f.scene.jobIdOfItem(byColour), 1);

    EXPECT_EQ(f.propertyModel.rowCount(), propertyRows) << "no row was lost or added twice";
    for (const PrintPropertyMapping& mapping : f.mappingModel.mappings()) {
        EXPECT_TRUE(mapping.property.isValid());
        EXPECT_TRUE(mapping.profile.isValid());
    }
    PrintSettings own;
    // No mapping matches the id, colour or width of the untouched item, so it is the one expected
    // to keep 55.
    own.power = 55;
    const auto resolve = [&](const LayoutItem* item) {
        return f.settingsHub.resolveItemSettings(item->shape, item->id, own, false);
    };
    EXPECT_EQ(resolve(byId).power, profiles[0].settings.power);
    EXPECT_EQ(resolve(byColour).power, profiles[1].settings.power);
    EXPECT_EQ(resolve(untouched).power, 55.0) << "nothing else is overwritten";
}

} // namespace
