// Lookups of the current device and material in the settings hub.
#include "settings/SettingsHub.h"

#include <gtest/gtest.h>

namespace {

// Device 0 belongs to the group "Wood", which has three materials. Device 1 names "Acrylic", for
// which hub.materials has no entry, so a lookup through it finds a device but no list.
class SettingsHubLookups : public ::testing::Test {
protected:
    SettingsHubLookups()
    {
        hub.materials["Wood"] = {{Qt::white, Qt::black}, {Qt::yellow, Qt::darkYellow}, {Qt::gray, Qt::darkGray}};
        DeviceEntry engraver;
        engraver.name = "Engraver";
        engraver.materialGroup = "Wood";
        engraver.resolution = 500;
        engraver.driverInfo.id = "KorrinVexaDriver";
        DeviceEntry orphan;
        orphan.name = "Orphan";
        orphan.materialGroup = "Acrylic";
        hub.devices = {engraver, orphan};
    }

    SettingsHub hub;
};

TEST_F(SettingsHubLookups, NoCurrentDevice)
{
    // The fixture leaves both current indexes alone, so this checks what a newly built hub has
    // selected.
    EXPECT_EQ(hub.currentDevice(), nullptr);
    EXPECT_EQ(hub.currentMaterial(), nullptr);
}

TEST_F(SettingsHubLookups, CurrentMaterialIsTheHubsOwnElement)
{
    hub.currentDeviceIndex = 0;
    hub.currentMaterialIndex = 2;
    ASSERT_NE(hub.currentDevice(), nullptr);
    EXPECT_EQ(hub.currentDevice()->driverInfo.id, "KorrinVexaDriver");
    // Addresses are compared, so a lookup that handed out an equal copy would fail. Index 2 is the
    // gray entry.
    EXPECT_EQ(hub.currentMaterial(), &hub.materials["Wood"][2]);
    EXPECT_EQ(hub.currentMaterial()->baseColor, QColor(Qt::gray));
}

TEST_F(SettingsHubLookups, OutOfRangeIndexesGiveNull)
{
    struct Case {
        const char* name;
        int device;
        int material;
    };
    // With two devices and three "Wood" materials, device 2 and material 3 are the first indexes
    // past the end.
    const Case cases[] = {
        {"no material", 0, -1},
        {"no device", -1, 0},
        {"material past the end", 0, 3},
        {"device past the end", 2, 0},
        {"negative device", -5, 0},
        {"group without a list", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hub.materialAt(c.device, c.material), nullptr);
    }
    hub.currentDeviceIndex = 2;
    EXPECT_EQ(hub.currentDevice(), nullptr);
}

} // namespace
