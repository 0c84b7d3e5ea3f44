// Rows, roles and the held property uses of the mapping list.
#include "settings/PrintPropertyMappingModel.h"

#include "settings/PrintPropertyModel.h"

namespace {

// Stores pairs of persistent indexes and keeps the use counts of the property model in step with
// them. Rows are edited first; then referencedElsewhere looks through the remaining rows, so that
// takeUse runs only for the first reference to a property and giveBackUse only after the last one
// is gone. Both pass through holdsUses, which drops indexes that cannot carry a use.
QString shownText(const QPersistentModelIndex& index, const QString& missing)
{
    return index.isValid() ? index.data(Qt::DisplayRole).toString() : missing;
}

} // namespace

PrintPropertyMappingModel::PrintPropertyMappingModel(PrintPropertyModel* propertyModel, QObject* parent)
    : QAbstractListModel(parent)
    , propertyModel(propertyModel)
{
    qRegisterMetaType<PrintPropertyMapping>("PrintPropertyMapping");
}

PrintPropertyMappingModel::~PrintPropertyMappingModel()
{
    // Each mapping leaves the list before the scan, so it cannot find itself. Of two mappings
    // sharing a property, the first one taken finds the other and releases nothing; the second
    // releases the single use.
    while (!rows.isEmpty()) {
        const PrintPropertyMapping last = rows.takeLast();
        if (!referencedElsewhere(last.property, -1))
            giveBackUse(last.property);
    }
}

int PrintPropertyMappingModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

QVariant PrintPropertyMappingModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    const PrintPropertyMapping& mapping = rows[index.row()];
    if (role == Qt::EditRole)
        return QVariant::fromValue(mapping);
    if (role == Qt::DisplayRole)
        return shownText(mapping.property, QStringLiteral("no property")) + QStringLiteral(" \u2192 ")
            + shownText(mapping.profile, QStringLiteral("no profile"));
    return QVariant();
}

Qt::ItemFlags PrintPropertyMappingModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index) | (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool PrintPropertyMappingModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rows.size()
        || value.userType() != qMetaTypeId<PrintPropertyMapping>())
        return false;
    const int row = index.row();
    const PrintPropertyMapping mapping = value.value<PrintPropertyMapping>();
    const QPersistentModelIndex previous = rows[row].property;
    rows[row] = mapping;
    // The new row's use is taken before the old one is given back, so a row
    // both refer to never drops to no uses on the way.
    if (mapping.property != previous) {
        // The row already holds the new mapping and must be skipped, or it would count as its own
        // earlier reference and no use would be taken. The old property needs no exception, since
        // this row has let go of it. With rows 0 and 1 on P, pointing row 1 at Q takes Q once and
        // keeps P for row 0.
        if (!referencedElsewhere(mapping.property, row))
            takeUse(mapping.property);
        if (!referencedElsewhere(previous, -1))
            giveBackUse(previous);
    }
    emit dataChanged(index, index, {Qt::EditRole, Qt::DisplayRole});
    return true;
}

bool PrintPropertyMappingModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || row > rows.size() || count < 1)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    // Empty mappings have invalid indexes, so no use is taken here.
    for (int k = 0; k < count; ++k)
        rows.insert(row, PrintPropertyMapping());
    endInsertRows();
    return true;
}

bool PrintPropertyMappingModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > rows.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    // Copied before the erase, because the uses are released only once the removal is complete and
    // the scan sees just the surviving rows.
    const QList<PrintPropertyMapping> removed = rows.mid(row, count);
    rows.erase(rows.begin() + row, rows.begin() + row + count);
    endRemoveRows();
    QList<QPersistentModelIndex> givenBack;
    for (const PrintPropertyMapping& mapping : removed) {
        // Two removed mappings can share a property that no surviving row refers to; the list of
        // released ones stops a second release.
        if (givenBack.contains(mapping.property) || referencedElsewhere(mapping.property, -1))
            continue;
        givenBack.append(mapping.property);
        giveBackUse(mapping.property);
    }
    return true;
}

const QList<PrintPropertyMapping>& PrintPropertyMappingModel::mappings() const
{
    return rows;
}

void PrintPropertyMappingModel::appendMapping(const PrintPropertyMapping& mapping)
{
    // setData refuses a row that does not exist yet, and it is the step that takes the use.
    // Listeners therefore see an empty row first, then its change.
    insertRows(rowCount(QModelIndex()), 1, QModelIndex());
    setData(index(rowCount(QModelIndex()) - 1, 0, QModelIndex()), QVariant::fromValue(mapping), Qt::EditRole);
}

bool PrintPropertyMappingModel::holdsUses(const QPersistentModelIndex& property) const
{
    // The pointer turns null when the property model is destroyed. An index into another model is
    // turned away because its row number would address an unrelated property.
    return propertyModel && property.isValid() && property.model() == propertyModel.data();
}

bool PrintPropertyMappingModel::referencedElsewhere(const QPersistentModelIndex& property, int exceptRow) const
{
    // An exceptRow of -1 equals no row, so the whole list is searched.
    for (int row = 0; row < rows.size(); ++row) {
        if (row != exceptRow && rows[row].property == property)
            return true;
    }
    return false;
}

void PrintPropertyMappingModel::takeUse(const QPersistentModelIndex& property)
{
    if (holdsUses(property))
        propertyModel->addUse(property.row());
}

void PrintPropertyMappingModel::giveBackUse(const QPersistentModelIndex& property)
{
    if (holdsUses(property))
        propertyModel->releaseUse(property.row());
}
