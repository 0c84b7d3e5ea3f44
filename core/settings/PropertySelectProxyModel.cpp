// Filtering and order of the properties offered for a mapping.
#include "settings/PropertySelectProxyModel.h"

#include "settings/PrintProperty.h"

#include <cmath>
#include <optional>
#include <tuple>

namespace {

// Offers a filtered and sorted view of the source properties. The filter and the comparison both
// read the property through this function, which yields nothing for a row of another type. Sorting
// compares the tuples built by orderKey, field by field, so the kind decides first and the value
// only within one kind.
std::optional<PrintProperty> propertyAt(const QModelIndex& index)
{
    const QVariant value = index.data(Qt::EditRole);
    if (value.userType() != qMetaTypeId<PrintProperty>())
        return std::nullopt;
    return value.value<PrintProperty>();
}

bool isKnownKind(std::int32_t kind)
{
    return kind == PrintProperty::None || kind == PrintProperty::Color || kind == PrintProperty::Width
        || kind == PrintProperty::Id;
}

// A key that orders every property, NaN widths included (after the numbers).
std::tuple<std::int32_t, QString, bool, float, std::int32_t> orderKey(const PrintProperty& property)
{
    switch (property.kind) {
    case PrintProperty::Color:
        // The alpha digits come first and are present for opaque colours too, so names have equal
        // length. Half transparent red, #80ff0000, sorts before opaque blue, #ff0000ff.
        return {property.kind, property.color.name(QColor::HexArgb), false, 0.0f, 0};
    case PrintProperty::Width: {
        const bool nan = std::isnan(property.width);
        // A NaN in the tuple would compare false with everything and break the strict order
        // sorting needs. The flag puts NaN after all numbers, and the fixed 0.0f makes all NaN
        // widths tie.
        return {property.kind, QString(), nan, nan ? 0.0f : property.width, 0};
    }
    case PrintProperty::Id:
        return {property.kind, QString(), false, 0.0f, property.id};
    default:
        return {property.kind, QString(), false, 0.0f, 0};
    }
}

} // namespace

PropertySelectProxyModel::PropertySelectProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // Keeps the order and the filter up to date when source rows change. The sort call below is
    // still needed to choose the column, as without it the proxy keeps source order.
    setDynamicSortFilter(true);
    sort(0);
}

PropertySelectProxyModel::~PropertySelectProxyModel() = default;

bool PropertySelectProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const std::optional<PrintProperty> property = propertyAt(sourceModel()->index(sourceRow, 0, sourceParent));
    return property && isKnownKind(property->kind);
}

bool PropertySelectProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const std::optional<PrintProperty> a = propertyAt(left);
    const std::optional<PrintProperty> b = propertyAt(right);
    if (!a || !b)
        return QSortFilterProxyModel::lessThan(left, right);
    return orderKey(*a) < orderKey(*b);
}
