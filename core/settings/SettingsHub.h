// The one object through which jobs, layout items and the item edit view
// reach the devices, materials, laser profiles and print properties. The host
// fills it; the models belong to the host and the hub only refers to them.
#pragma once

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

    QMap<QString, std::vector<Material>> materials;
    std::vector<DeviceEntry> devices;
    PrintPropertyMappingModel* mappingModel = nullptr;
    PrintPropertyModel* propertyModel = nullptr;
    LaserProfileModel* profileModel = nullptr;
    std::int32_t currentDeviceIndex = -1;
    std::int32_t currentMaterialIndex = -1;
};
