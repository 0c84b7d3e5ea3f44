// Device and material lookups and the use counting of print properties.
#include "settings/SettingsHub.h"

#include "settings/LaserProfileModel.h"
#include "settings/PrintPropertyModel.h"

// Resolves the current device and material from plain indexes and keeps the use counts in the
// property model. Lookups return pointers into the hub's own containers, so these last only until
// the container changes. Count changes are made on a copy of the row and written back through
// setData, which notifies the views.
DeviceEntry* SettingsHub::currentDevice()
{
    if (currentDeviceIndex < 0 || std::size_t(currentDeviceIndex) >= devices.size())
        return nullptr;
    return &devices[std::size_t(currentDeviceIndex)];
}

Material* SettingsHub::currentMaterial()
{
    return materialAt(currentDeviceIndex, currentMaterialIndex);
}

Material* SettingsHub::materialAt(int deviceIndex, int materialIndex)
{
    if (deviceIndex < 0 || materialIndex < 0 || std::size_t(deviceIndex) >= devices.size())
        return nullptr;
    // find() leaves the map as it is when the group is unknown, where operator[] would insert an
    // empty list.
    const auto list = materials.find(devices[std::size_t(deviceIndex)].materialGroup);
    if (list == materials.end() || std::size_t(materialIndex) >= list->size())
        return nullptr;
    return &(*list)[std::size_t(materialIndex)];
}

QList<LaserProfile> SettingsHub::profiles() const
{
    return profileModel ? profileModel->profiles() : QList<LaserProfile>();
}

void SettingsHub::registerPropertyUse(const PrintProperty& property)
{
    if (!propertyModel)
        return;
    PrintPropertyModel& model = *propertyModel;
    const int row = model.findProperty(property);
    if (row < 0) {
        model.appendProperty(property);
        return;
    }
    PrintProperty updated = model.propertyAt(row);
    updated.useCount.fetch_add(1);
    model.setData(model.index(row, 0), QVariant::fromValue(updated), Qt::EditRole);
}

void SettingsHub::releasePropertyUse(const PrintProperty& property)
{
    if (!propertyModel)
        return;
    PrintPropertyModel& model = *propertyModel;
    // The row numbers are collected beforehand and stay valid, because the loop ends at the first
    // removal. With equal rows 2 and 5 holding 3 and 1 uses, row 2 drops to 2, then row 5 reaches
    // 0 and is removed.
    for (const int row : model.rowsEqualTo(property)) {
        PrintProperty updated = model.propertyAt(row);
        std::int32_t count = updated.useCount.load();
        // A failed exchange reloads count, so the next try subtracts from the current value.
        while (!updated.useCount.compare_exchange_weak(count, count - 1)) {
        }
        model.setData(model.index(row, 0), QVariant::fromValue(updated), Qt::EditRole);
        if (updated.useCount.load() == 0) {
            model.removeProperty(row, QModelIndex());
            return;
        }
    }
}
