// Rows, roles and the value index of the print property list.
#include "settings/PrintPropertyModel.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps print properties in a list with a parallel list of row keys, plus a hash from value to
// keys that answers lookups without a scan. Appending, changing and removing a row go through
// indexRow and unindexRow, so the containers change together. A lookup goes from the value to its
// keys, then from a key to its row by binary search. Use counts live inside the stored properties:
// addUse and releaseUse change a copy and write it back through setData, which tells the views.
QString displayText(const PrintProperty& property)
{
    switch (property.kind) {
    case PrintProperty::None:
        return QStringLiteral("Any");
    case PrintProperty::Color:
        return QStringLiteral("Color ") + property.color.name(property.color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
    case PrintProperty::Width:
        return QStringLiteral("Width ") + QString::number(double(property.width));
    case PrintProperty::Id:
        return QStringLiteral("ID ") + QString::number(property.id);
    default:
        return QStringLiteral("Unknown ") + QString::number(property.kind);
    }
}

bool isNanWidth(const PrintProperty& property)
{
    return property.kind == PrintProperty::Width && std::isnan(property.width);
}

} // namespace

bool operator==(const PrintPropertyModel::IndexKey& a, const PrintPropertyModel::IndexKey& b)
{
    // A floating-point NaN is unequal even to itself, so the plain comparison below would never
    // find a row stored for a NaN width. A NaN width against a number, say 0.5, gives false here.
    if (isNanWidth(a.property) || isNanWidth(b.property))
        return isNanWidth(a.property) && isNanWidth(b.property);
    return a.property == b.property;
}

// QHash needs equal keys to hash alike, so this has to stay in step with the operator== above.
uint qHash(const PrintPropertyModel::IndexKey& key, uint seed)
{
    // NaNs of any payload hash alike.
    if (isNanWidth(key.property))
        return 2u ^ 0x7fc00000u ^ seed;
    return qHash(key.property, seed);
}

PrintPropertyModel::PrintPropertyModel(QObject* parent)
    : QAbstractListModel(parent)
{
    qRegisterMetaType<PrintProperty>("PrintProperty");
}

PrintPropertyModel::~PrintPropertyModel() = default;

int PrintPropertyModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

QVariant PrintPropertyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    const PrintProperty& property = rows[index.row()];
    if (role == Qt::EditRole)
        return QVariant::fromValue(property);
    if (role == Qt::DisplayRole)
        return displayText(property);
    return QVariant();
}

bool PrintPropertyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rows.size()
        || value.userType() != qMetaTypeId<PrintProperty>())
        return false;
    const int row = index.row();
    const PrintProperty property = value.value<PrintProperty>();
    // The index files a row by its value, so the key must be taken out under the old value while
    // rows[row] still holds it, before the assignment below.
    if (property != rows[row]) {
        unindexRow(rowKeys[row], rows[row]);
        indexRow(rowKeys[row], property);
    }
    // Stored even when the two compare equal, so anything the comparison leaves out is still taken
    // over.
    rows[row] = property;
    emit dataChanged(index, index, {Qt::EditRole, Qt::DisplayRole});
    return true;
}

QList<PrintProperty> PrintPropertyModel::properties() const
{
    return rows;
}

const PrintProperty& PrintPropertyModel::propertyAt(int row) const
{
    return rows[row];
}

void PrintPropertyModel::appendProperty(const PrintProperty& property)
{
    const int row = rowCount(QModelIndex());
    beginInsertRows(QModelIndex(), row, row);
    // Keys are not reused after a removal, so a key names the same property row for as long as
    // that row exists.
    const RowKey key = nextKey++;
    rows.append(property);
    rowKeys.append(key);
    indexRow(key, property);
    endInsertRows();
}

bool PrintPropertyModel::removeProperty(int row, const QModelIndex& parent)
{
    // rowCount gives 0 for a valid parent, so any row below one is refused here.
    if (row < 0 || row >= rowCount(parent))
        return false;
    beginRemoveRows(parent, row, row);
    unindexRow(rowKeys[row], rows[row]);
    rows.removeAt(row);
    rowKeys.removeAt(row);
    endRemoveRows();
    return true;
}

void PrintPropertyModel::addUse(int row)
{
    PrintProperty updated = rows[row];
    updated.useCount.fetch_add(1);
    setData(index(row, 0), QVariant::fromValue(updated), Qt::EditRole);
}

bool PrintPropertyModel::releaseUse(int row)
{
    PrintProperty updated = rows[row];
    std::int32_t count = updated.useCount.load();
    // On failure the exchange reloads `count`, so the empty body simply tries again. A count of 2
    // becomes 1 and the row stays; 1 becomes 0 and the row is removed below.
    while (!updated.useCount.compare_exchange_weak(count, count - 1)) {
    }
    setData(index(row, 0), QVariant::fromValue(updated), Qt::EditRole);
    if (updated.useCount.load() != 0)
        return false;
    removeProperty(row, QModelIndex());
    return true;
}

int PrintPropertyModel::findProperty(const PrintProperty& property) const
{
    const auto found = keysByProperty.constFind(IndexKey{property});
    if (found == keysByProperty.constEnd() || found->isEmpty())
        return -1;
    return rowOfKey(found->first());
}

QList<int> PrintPropertyModel::rowsEqualTo(const PrintProperty& property) const
{
    QList<int> result;
    const auto found = keysByProperty.constFind(IndexKey{property});
    if (found == keysByProperty.constEnd())
        return result;
    for (const RowKey key : *found)
        result.append(rowOfKey(key));
    return result;
}

int PrintPropertyModel::rowOfKey(RowKey key) const
{
    // Works because rowKeys is sorted and holds the key. With keys 0, 1, 2 and row 1 removed, the
    // list is 0, 2 and key 2 is found at row 1.
    const auto position = std::lower_bound(rowKeys.cbegin(), rowKeys.cend(), key);
    return int(position - rowKeys.cbegin());
}

void PrintPropertyModel::indexRow(RowKey key, const PrintProperty& property)
{
    // A property of an unknown kind is equal to nothing, not even itself.
    if (!(IndexKey{property} == IndexKey{property}))
        return;
    QVector<RowKey>& keys = keysByProperty[IndexKey{property}];
    // A changed row brings its old key along, so appending would break the order. Key 2 joining
    // keys 0 and 4 goes between them, which keeps findProperty on the first row.
    keys.insert(std::lower_bound(keys.begin(), keys.end(), key), key);
}

void PrintPropertyModel::unindexRow(RowKey key, const PrintProperty& property)
{
    // Never indexed, see indexRow.
    if (!(IndexKey{property} == IndexKey{property}))
        return;
    const auto found = keysByProperty.find(IndexKey{property});
    if (found == keysByProperty.end())
        return;
    found->removeOne(key);
    // Dropping the empty entry keeps the hash from growing with values that no row holds any more.
    if (found->isEmpty())
        keysByProperty.erase(found);
}
