// Use counting of print properties through the settings hub, and the rows
// and roles of the property and profile models.
#include "settings/LaserProfileModel.h"
#include "settings/PrintPropertyModel.h"
#include "settings/SettingsHub.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace {

// The model is declared before the hub and is therefore destroyed after it, so the hub's plain
// pointer stays valid for the hub's whole lifetime.
class PropertyUse : public ::testing::Test {
protected:
    PropertyUse() { hub.propertyModel = &model; }

    int rows() const { return model.rowCount(); }
    int useCountAt(int row) const { return model.properties()[row].useCount.load(); }

    PrintPropertyModel model;
    SettingsHub hub;
};

// The first registration appends a row and the second only raises its count. Releases mirror that:
// the count goes from 2 to 1, and the row disappears when it reaches 0.
TEST_F(PropertyUse, RegisterTwiceReleaseTwice)
{
    const PrintProperty red = PrintProperty::ofColor(QColor("#ff0000"));
    hub.registerPropertyUse(red);
    hub.registerPropertyUse(red);
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(useCountAt(0), 2);
    hub.releasePropertyUse(red);
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(useCountAt(0), 1);
    hub.releasePropertyUse(red);
    EXPECT_EQ(rows(), 0);
}

// The first two uses have identical fields and differ only in kind, and the two blues differ only
// in alpha. None of them may share a row, which gives four.
TEST_F(PropertyUse, KindsAndAlphaMakeDistinctRows)
{
    hub.registerPropertyUse(PrintProperty(PrintProperty::Color, Qt::red, 1.0f, 3, 1));
    hub.registerPropertyUse(PrintProperty(PrintProperty::Width, Qt::red, 1.0f, 3, 1));
    hub.registerPropertyUse(PrintProperty::ofColor(QColor(0, 0, 255, 255)));
    hub.registerPropertyUse(PrintProperty::ofColor(QColor(0, 0, 255, 128)));
    EXPECT_EQ(rows(), 4);
}

// A new row stores the passed property as it is, so its count starts at 3 and is not reset to 1.
TEST_F(PropertyUse, NewRowKeepsTheCallersUseCount)
{
    hub.registerPropertyUse(PrintProperty(PrintProperty::Id, QColor(), 0, 4, 3));
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(useCountAt(0), 3);
}

// A property of unknown kind equals nothing, itself included. Each registration therefore misses
// the existing row and appends another, and a release finds no row to count down.
TEST_F(PropertyUse, UnknownKindIsNeverFound)
{
    const PrintProperty odd(5, Qt::red, 1.0f, 1, 1);
    hub.registerPropertyUse(odd);
    hub.registerPropertyUse(odd);
    ASSERT_EQ(rows(), 2);
    hub.releasePropertyUse(odd);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(useCountAt(0), 1);
    EXPECT_EQ(useCountAt(1), 1);
}

// The row lookup treats all NaN widths as one value, whatever their sign, although == does not.
// Without that exception every registration would append a new row, and no release could ever
// remove it.
TEST_F(PropertyUse, NanWidthsAreOneRowThatIsFoundAgain)
{
    const PrintProperty quietNan = PrintProperty::ofWidth(std::numeric_limits<float>::quiet_NaN());
    const PrintProperty otherNan = PrintProperty::ofWidth(-std::numeric_limits<float>::quiet_NaN());
    hub.registerPropertyUse(quietNan);
    hub.registerPropertyUse(otherNan);
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(useCountAt(0), 2);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "Width nan");
    EXPECT_FALSE(model.propertyAt(0) == quietNan) << "as a value a NaN width still equals nothing";
    hub.releasePropertyUse(quietNan);
    EXPECT_EQ(useCountAt(0), 1);
    hub.releasePropertyUse(otherNan);
    EXPECT_EQ(rows(), 0);
}

// A row is removed only when its count lands exactly on 0. Starting from 0 the release goes to -1,
// passes that point, and the row stays.
TEST_F(PropertyUse, ReleasingARowWithNoUsesLeavesItBelowZero)
{
    model.appendProperty(PrintProperty(PrintProperty::Id, QColor(), 0, 9, 0));
    hub.releasePropertyUse(PrintProperty::ofId(9));
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(useCountAt(0), -1);
}

// The rows hold ids 9, 1, 9, 9 with counts 2, 1, 1, 1. One release lowers more than one row,
// because the walk ends only at a row that reaches 0. The last row is never visited; it moves up
// to index 2 with its count still 1.
TEST_F(PropertyUse, ReleaseWalksEqualRowsUntilOneReachesZero)
{
    model.appendProperty(PrintProperty(PrintProperty::Id, QColor(), 0, 9, 2));
    model.appendProperty(PrintProperty::ofId(1));
    model.appendProperty(PrintProperty(PrintProperty::Id, QColor(), 0, 9, 1));
    model.appendProperty(PrintProperty(PrintProperty::Id, QColor(), 0, 9, 1));
    hub.releasePropertyUse(PrintProperty::ofId(9));
    // Row 0 drops to 1 and the walk goes on; row 2 reaches 0 and goes.
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(useCountAt(0), 1);
    EXPECT_EQ(model.properties()[1].id, 1);
    EXPECT_EQ(useCountAt(2), 1);
}

// A release that finds no row must not emit dataChanged either, so attached views are not
// refreshed for nothing.
TEST_F(PropertyUse, ReleaseOfAnAbsentPropertyChangesNothing)
{
    hub.registerPropertyUse(PrintProperty::ofId(1));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    hub.releasePropertyUse(PrintProperty::ofId(2));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PropertyUse, UpdatesGoThroughSetDataWithEditRole)
{
    hub.registerPropertyUse(PrintProperty::ofId(1));
    // The spy is created after the first registration, so it sees only the count update of the
    // second one, which must arrive as a single signal for row 0.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    hub.registerPropertyUse(PrintProperty::ofId(1));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
}

// A hub whose model pointers are unset must accept calls: registering and releasing do nothing,
// and the profile list is empty.
TEST_F(PropertyUse, WithoutAModelNothingHappens)
{
    SettingsHub empty;
    empty.registerPropertyUse(PrintProperty::ofId(1));
    empty.releasePropertyUse(PrintProperty::ofId(1));
    EXPECT_TRUE(empty.profiles().isEmpty());
}

// The value index must answer exactly what a scan of the rows would, also
// after rows in the middle have gone.
TEST_F(PropertyUse, IndexAgreesWithAScanOfTheRows)
{
    // The fixed seed repeats the same sequence on each run, so the step number in a failure
    // message can be reached again.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> pick(0, 11);
    // Maps 0 to 3 to colours that differ in blue (0, 40, 80, 120), 4 to 7 to widths 0, 0.5, 1 and
    // 1.5, and 8 to 11 to ids. NaN widths and unknown kinds are left out, because a scan with ==
    // never finds them and so could not serve as the reference.
    const auto sampleProperty = [](int n) {
        if (n < 4)
            return PrintProperty::ofColor(QColor::fromRgb(QRgb(0xff000000u | unsigned(n * 40))));
        if (n < 8)
            return PrintProperty::ofWidth(float(n - 4) * 0.5f);
        return PrintProperty::ofId(n);
    };
    for (int step = 0; step < 2000; ++step) {
        const PrintProperty p = sampleProperty(pick(random));
        // Registrations outnumber releases about two to one, so counts tend to grow and releases
        // alone would seldom remove a row. The direct appends and removals below supply the
        // duplicates and the gaps that shift later rows.
        if (random() % 3 == 0)
            hub.releasePropertyUse(p);
        else
            hub.registerPropertyUse(p);
        if (random() % 50 == 0)
            model.appendProperty(p); // an equal row beside the first
        if (random() % 40 == 0 && rows() > 0)
            model.removeProperty(int(random() % unsigned(rows())));
        // All twelve values are probed after every step, not just the one touched, since removing
        // a row changes the row numbers of unrelated values.
        for (int n = 0; n < 12; ++n) {
            const PrintProperty probe = sampleProperty(n);
            QList<int> scanned;
            const QList<PrintProperty> all = model.properties();
            for (int row = 0; row < all.size(); ++row) {
                if (all[row] == probe)
                    scanned.append(row);
            }
            // The lists are compared with their order, so rowsEqualTo has to return rows in
            // ascending order, and findProperty has to return the lowest of them.
            ASSERT_EQ(model.rowsEqualTo(probe), scanned) << "step " << step << ", probe " << n;
            ASSERT_EQ(model.findProperty(probe), scanned.isEmpty() ? -1 : scanned.first());
        }
    }
}

TEST(PrintPropertyModel, RolesAndSetData)
{
    PrintPropertyModel model;
    model.appendProperty(PrintProperty::ofColor(QColor(255, 0, 0)));
    model.appendProperty(PrintProperty::ofId(7));
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(model.data(first, Qt::EditRole).userType(), qMetaTypeId<PrintProperty>());
    EXPECT_EQ(model.data(first, Qt::DisplayRole).toString(), QString("Color #ff0000"));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QString("ID 7"));
    // There are two rows, so index(2, 0) is an invalid index, and data() must answer it with an
    // empty variant.
    EXPECT_FALSE(model.data(model.index(2, 0), Qt::EditRole).isValid());

    // setData refuses a variant of another type, and also a proper property under any role but
    // EditRole. Both refusals leave the row as it was.
    EXPECT_FALSE(model.setData(first, QVariant(3), Qt::EditRole));
    EXPECT_FALSE(model.setData(first, QVariant::fromValue(PrintProperty::ofId(8)), Qt::DisplayRole));
    ASSERT_TRUE(model.setData(first, QVariant::fromValue(PrintProperty::ofId(8)), Qt::EditRole));
    // Replacing a row's value must also update the lookup: the new id is found at row 0 and the
    // old colour is no longer found.
    EXPECT_EQ(model.findProperty(PrintProperty::ofId(8)), 0);
    EXPECT_EQ(model.findProperty(PrintProperty::ofColor(QColor(255, 0, 0))), -1);
    // The lookup by name succeeds only if the type was registered under exactly this string.
    EXPECT_EQ(QMetaType::type("PrintProperty"), qMetaTypeId<PrintProperty>());
}

TEST(PrintPropertyModel, RemoveOutOfRangeLeavesTheModelAlone)
{
    PrintPropertyModel model;
    model.appendProperty(PrintProperty::ofId(1));
    QSignalSpy aboutToRemove(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    // Row 1 is the first one past the end, since the model holds a single row.
    for (const int row : {-1, 1, 5}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(model.removeProperty(row, QModelIndex()));
    }
    // The list is flat, so a valid parent index has no child rows and the removal is refused. The
    // spy confirms that none of the refused calls announced a removal, which views would otherwise
    // have acted on.
    EXPECT_FALSE(model.removeProperty(0, model.index(0, 0)));
    EXPECT_EQ(aboutToRemove.count(), 0);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(model.removeProperty(0, QModelIndex()));
    EXPECT_EQ(aboutToRemove.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(LaserProfileModel, RolesSetDataAndIndependentCopies)
{
    LaserProfileModel model;
    LaserProfile cut{"Cut", PrintSettings()};
    cut.settings.power = 80;
    model.appendProfile(cut);
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(model.data(first, Qt::DisplayRole).toString(), QString("Cut"));
    EXPECT_EQ(model.data(first, Qt::EditRole).value<LaserProfile>(), cut);
    // A string variant does not hold a LaserProfile, so it is refused and does not rename the row.
    EXPECT_FALSE(model.setData(first, QVariant("Engrave"), Qt::EditRole));
    const LaserProfile engrave{"Engrave", PrintSettings()};
    ASSERT_TRUE(model.setData(first, QVariant::fromValue(engrave), Qt::EditRole));
    EXPECT_EQ(model.profiles().first(), engrave);
    EXPECT_EQ(QMetaType::type("LaserProfile"), qMetaTypeId<LaserProfile>());

    SettingsHub hub;
    hub.profileModel = &model;
    // The hub hands out the profiles as a separate list. Renaming an entry and appending another
    // changes only this copy, so the model still has one row named Engrave.
    QList<LaserProfile> copy = hub.profiles();
    copy.first().name = "Changed";
    copy.append(cut);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.profiles().first().name, QString("Engrave"));
}

} // namespace
