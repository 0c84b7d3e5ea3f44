// The print properties offered when a mapping is edited: the rows of kinds
// None, Color, Width and Id (a property of another kind matches no item, so
// mapping it would do nothing), sorted by kind, then by colour name, width
// (NaN last) or id. Its rows are not the property model's rows: map them
// with mapToSource, or find the property by value.
#pragma once

#include <QSortFilterProxyModel>

class PropertySelectProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // Sorts at once and again whenever the source changes.
    explicit PropertySelectProxyModel(QObject* parent = nullptr);
    ~PropertySelectProxyModel() override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
