// Device and material lookups, the use counting of print properties, and
// property mappings with the settings they resolve.
#include "settings/SettingsHub.h"

#include "settings/LaserProfileModel.h"
#include "settings/PrintPropertyMappingModel.h"
#include "settings/PrintPropertyModel.h"

#include <optional>

namespace {

// The value of type T that `index` holds for Qt::EditRole; none for an
// invalid index or another type.
template <typename T>
std::optional<T> heldValue(const QPersistentModelIndex& index)
{
    // A persistent index turns invalid when its row is removed, which is how a mapping to a
    // removed row ends up without a value.
    if (!index.isValid())
        return std::nullopt;
    const QVariant value = index.data(Qt::EditRole);
    // Without this check value<T>() would hand back a default T for a foreign type, and the caller
    // would take it for a real one.
    if (value.userType() != qMetaTypeId<T>())
        return std::nullopt;
    return value.value<T>();
}

} // namespace

DeviceEntry* SettingsHub::currentDevice()
{
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // number. The initial -1 therefore gives null.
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
    // Looked up with find, since operator[] would insert an empty list for an unknown group.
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
    const int row = propertyModel->findProperty(property);
    if (row < 0)
        propertyModel->appendProperty(property);
    else
        propertyModel->addUse(row);
}

void SettingsHub::releasePropertyUse(const PrintProperty& property)
{
    if (!propertyModel)
        return;
    // The row numbers are a snapshot, and a removal shifts the later ones, so the loop must end
    // there. With equal rows 2 and 5 holding 3 and 1 uses, row 2 drops to 2 and stays, then row 5
    // drops to 0 and is removed.
    for (const int row : propertyModel->rowsEqualTo(property)) {
        if (propertyModel->releaseUse(row))
            return;
    }
}

void SettingsHub::mapPropertyToProfile(PrintProperty property, LaserProfile profile)
{
    if (!mappingModel || !propertyModel || !profileModel)
        return;
    const int propertyRow = propertyModel->findProperty(property);
    // The position in the copied list is used as a row of the profile model below, so the two must
    // have the same order.
    const int profileRow = profileModel->profiles().indexOf(profile);
    if (propertyRow < 0 || profileRow < 0)
        return;
    // Persistent indexes follow their rows when earlier rows are removed, so the mapping keeps
    // pointing at the same property and profile.
    mappingModel->appendMapping(PrintPropertyMapping{QPersistentModelIndex(propertyModel->index(propertyRow, 0)),
                                                     QPersistentModelIndex(profileModel->index(profileRow, 0))});
}

PrintSettings SettingsHub::resolveItemSettings(const PrintShape& shape, int itemId, const PrintSettings& settings,
                                               bool inGroup) const
{
    PrintSettings result = settings;
    const QList<PrintPropertyMapping> mappings =
        mappingModel ? mappingModel->mappings() : QList<PrintPropertyMapping>();
    for (const PrintPropertyMapping& mapping : mappings) {
        // Both values are read from the models on each call, so an edited property or profile
        // counts from the next call on.
        const std::optional<PrintProperty> property = heldValue<PrintProperty>(mapping.property);
        const std::optional<LaserProfile> profile = heldValue<LaserProfile>(mapping.profile);
        if (property && profile && PrintProperty::matches(*property, shape, itemId, inGroup))
            result = profile->settings;
    }
    // Cleared after the loop because a matching profile replaces the whole settings, its own
    // `rasterize` included.
    result.rasterize = false;
    return result;
}
