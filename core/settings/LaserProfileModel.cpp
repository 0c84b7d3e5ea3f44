// Rows and roles of the laser profile list.
#include "settings/LaserProfileModel.h"

// Keeps the laser profiles in one flat list and offers them through Qt's model interface. Each
// change to the list, whether a replaced row, a removal or an append, is announced with the
// matching model signal, so views and persistent indexes can follow their rows.
LaserProfileModel::LaserProfileModel(QObject* parent)
    : QAbstractListModel(parent)
{
    qRegisterMetaType<LaserProfile>("LaserProfile");
}

LaserProfileModel::~LaserProfileModel() = default;

int LaserProfileModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

QVariant LaserProfileModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    const LaserProfile& profile = rows[index.row()];
    if (role == Qt::EditRole)
        return QVariant::fromValue(profile);
    if (role == Qt::DisplayRole)
        return profile.name;
    return QVariant();
}

bool LaserProfileModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rows.size()
        || value.userType() != qMetaTypeId<LaserProfile>())
        return false;
    rows[index.row()] = value.value<LaserProfile>();
    emit dataChanged(index, index, {Qt::EditRole, Qt::DisplayRole});
    return true;
}

bool LaserProfileModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // The range may end at the list size but not pass it: with 3 rows, row 1 and count 2 are
    // accepted, row 2 and count 2 are refused.
    if (parent.isValid() || row < 0 || count < 1 || row + count > rows.size())
        return false;
    // Qt takes the last row inclusively here, while erase below takes an exclusive end.
    beginRemoveRows(parent, row, row + count - 1);
    rows.erase(rows.begin() + row, rows.begin() + row + count);
    endRemoveRows();
    return true;
}

QList<LaserProfile> LaserProfileModel::profiles() const
{
    return rows;
}

void LaserProfileModel::appendProfile(const LaserProfile& profile)
{
    const int row = rows.size();
    beginInsertRows(QModelIndex(), row, row);
    rows.append(profile);
    endInsertRows();
}
