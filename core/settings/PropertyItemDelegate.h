// Draws the rows of print properties (in the property list of the mapping
// editor): a colour property gets a swatch of its colour before its text,
// every other row is drawn as QItemDelegate draws it.
#pragma once

#include <QItemDelegate>

class PropertyItemDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit PropertyItemDelegate(QObject* parent = nullptr);
    ~PropertyItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The base's size, widened by the swatch for a colour property.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
