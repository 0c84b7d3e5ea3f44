// The list of laser profiles the user can map properties to; row i is
// element i. Qt::EditRole carries the LaserProfile, Qt::DisplayRole its name.
#pragma once

#include "settings/LaserProfile.h"

#include <QAbstractListModel>
#include <QList>

class LaserProfileModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit LaserProfileModel(QObject* parent = nullptr);
    ~LaserProfileModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Stores a LaserProfile given with Qt::EditRole in the row; anything else
    // is refused (false).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Removes `count` profiles from `row`; false, with nothing removed, for a
    // range outside the list. Mappings to a removed profile match nothing.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    QList<LaserProfile> profiles() const;
    void appendProfile(const LaserProfile& profile);

private:
    QList<LaserProfile> rows;
};
