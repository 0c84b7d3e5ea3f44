// The one object through which jobs, layout items and the item edit view
// reach the devices, materials, laser profiles and print properties. The host
// fills it; the models belong to the host and the hub only refers to them.
#pragma once

#include "records/PrintSettings.h"
#include "records/PrintShape.h"
#include "settings/DeviceEntry.h"
#include "settings/LaserProfile.h"
#include "settings/Material.h"
#include "settings/PrintProperty.h"

#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <vector>

class LaserProfileModel;
class PrintPropertyMappingModel;
class PrintPropertyModel;

class SettingsHub {
public:
    // The entry at currentDeviceIndex; null when there is no such entry.
    DeviceEntry* currentDevice();
    // materialAt(currentDeviceIndex, currentMaterialIndex).
    Material* currentMaterial();
    // Element materialIndex of the material list of device deviceIndex (the
    // hub's own element); null when either index is out of range or the
    // device's material group names no list.
    Material* materialAt(int deviceIndex, int materialIndex);
    // A copy of the profile model's list; empty without a profile model.
    QList<LaserProfile> profiles() const;

    // One more use of `property`: the first equal row gains a use, or the
    // property is appended with the use count it carries.
    void registerPropertyUse(const PrintProperty& property);
    // One use less of `property` on the rows equal to it, in row order, until
    // one reaches zero uses; that row is removed. Without an equal row
    // nothing changes.
    void releasePropertyUse(const PrintProperty& property);

    // Appends to the mapping model a mapping of the property model's first
    // row equal to `property` (a NaN width found as one width) to the
    // profile model's first row equal to `profile`. Adds nothing when either
    // row is not found or a model is missing. Every call appends, also for a
    // pair that is mapped already.
    void mapPropertyToProfile(PrintProperty property, LaserProfile profile);
    // The effective settings of an item (the shape of SettingsResolver):
    // `settings`, replaced as a whole by the profile of every mapping, in
    // list order, whose property matches the item (PrintProperty::matches),
    // so the last match decides; then `rasterize` cleared in every case. A
    // mapping whose property or profile row is gone, or whose rows hold no
    // property or profile, matches nothing. Without a mapping model only
    // `rasterize` is cleared.
    PrintSettings resolveItemSettings(const PrintShape& shape, int itemId, const PrintSettings& settings,
                                      bool inGroup) const;

    QMap<QString, std::vector<Material>> materials;
    std::vector<DeviceEntry> devices;
    PrintPropertyMappingModel* mappingModel = nullptr;
    PrintPropertyModel* propertyModel = nullptr;
    LaserProfileModel* profileModel = nullptr;
    std::int32_t currentDeviceIndex = -1;
    std::int32_t currentMaterialIndex = -1;
};
