// The list of property mappings; row i is element i. Qt::EditRole carries the
// PrintPropertyMapping, Qt::DisplayRole a text naming its property and
// profile.
//
// The model holds one use of every property row that a mapping refers to
// (one per row, however many mappings share it): taken when a mapping that
// refers to the row is stored or re-pointed there, given back when the last
// such mapping is removed, re-pointed elsewhere or the model is destroyed.
// So a property whose items all leave their jobs (a move between jobs, a
// pack) keeps its row while it is mapped, and registering it again finds the
// same row.
#pragma once

#include "settings/PrintPropertyMapping.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

class PrintPropertyModel;

class PrintPropertyMappingModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Mappings refer to rows of `propertyModel`, whose uses the model holds;
    // without one (or for indexes into another model) it holds none.
    explicit PrintPropertyMappingModel(PrintPropertyModel* propertyModel = nullptr, QObject* parent = nullptr);
    // Gives back the uses it holds, while the property model still exists.
    ~PrintPropertyMappingModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Stores a PrintPropertyMapping given with Qt::EditRole in the row and
    // moves the held use from the old property row to the new one; anything
    // else is refused (false).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Inserts `count` empty mappings (both indexes invalid) before `row`
    // (0 to rowCount); false for a row out of range, a count below 1 or a
    // valid parent.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Removes `count` rows from `row` and gives back the uses they alone
    // held; false, with nothing removed, for a range outside the list.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    const QList<PrintPropertyMapping>& mappings() const;
    // insertRows at the end, then setData of the mapping into that row.
    void appendMapping(const PrintPropertyMapping& mapping);

private:
    bool holdsUses(const QPersistentModelIndex& property) const;
    // Whether a row other than `exceptRow` refers to `property`.
    bool referencedElsewhere(const QPersistentModelIndex& property, int exceptRow) const;
    void takeUse(const QPersistentModelIndex& property);
    void giveBackUse(const QPersistentModelIndex& property);

    QPointer<PrintPropertyModel> propertyModel;
    QList<PrintPropertyMapping> rows;
};
