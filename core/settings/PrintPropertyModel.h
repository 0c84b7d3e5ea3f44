// The list of print properties that occur in the jobs; row i is element i of
// the list. Qt::EditRole carries the PrintProperty itself, Qt::DisplayRole a
// short text.
//
// Rows are looked up by value through an index instead of a scan of the
// list, so registering and releasing uses stays cheap with thousands of
// properties.
#pragma once

#include "settings/PrintProperty.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QVector>

class PrintPropertyModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PrintPropertyModel(QObject* parent = nullptr);
    ~PrintPropertyModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Stores a PrintProperty given with Qt::EditRole in the row; anything else
    // is refused (false).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    QList<PrintProperty> properties() const;
    // The property of `row`, which must be a valid row.
    const PrintProperty& propertyAt(int row) const;
    void appendProperty(const PrintProperty& property);
    // Removes the row; false, with the model untouched, for a row out of range.
    bool removeProperty(int row, const QModelIndex& parent = QModelIndex());

    // One use more of the property of `row` (a valid row), written back
    // through setData with Qt::EditRole.
    void addUse(int row);
    // One use less of the property of `row` (a valid row), written back
    // through setData with Qt::EditRole; a row left with exactly 0 uses is
    // removed. Returns whether it was removed.
    bool releaseUse(int row);

    // The first row holding a property equal to `property`, or -1. Here a NaN
    // width counts as one width, equal to every other NaN width, so a row
    // registered for it is found again.
    int findProperty(const PrintProperty& property) const;
    // Every row holding a property equal to `property` as findProperty
    // compares, ascending.
    QList<int> rowsEqualTo(const PrintProperty& property) const;

private:
    using RowKey = quint64;

    // A property as the index compares it: by operator==, except that all NaN
    // widths are the same width.
    struct IndexKey {
        PrintProperty property;
    };
    friend bool operator==(const IndexKey& a, const IndexKey& b);
    friend uint qHash(const IndexKey& key, uint seed);

    int rowOfKey(RowKey key) const;
    void indexRow(RowKey key, const PrintProperty& property);
    void unindexRow(RowKey key, const PrintProperty& property);

    QList<PrintProperty> rows;
    // A key per row, handed out in increasing order on append, so the keys
    // stay sorted and a key's row is found by binary search after removals.
    QList<RowKey> rowKeys;
    // Keys of the rows holding each property, ascending. Properties of an
    // unknown kind are equal to nothing, so they can never be found and are
    // not indexed.
    QHash<IndexKey, QVector<RowKey>> keysByProperty;
    RowKey nextKey = 0;
};
