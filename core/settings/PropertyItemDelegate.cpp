// Colour swatches in the rows of print properties.
#include "settings/PropertyItemDelegate.h"

#include "settings/PrintProperty.h"

#include <QPainter>

#include <algorithm>
#include <optional>

namespace {

// Paints a filled, outlined square before the text of a colour property and leaves other rows to
// QItemDelegate. Both paint and sizeHint ask swatchColour whether a row has a swatch, so drawing
// and reserved width agree on which rows are special. This margin surrounds the square and also
// enters the text offset and the size hint.
constexpr int kSwatchMarginPx = 2;

// The colour a row shows a swatch of: that of a colour property, else none.
std::optional<QColor> swatchColour(const QModelIndex& index)
{
    const QVariant value = index.data(Qt::EditRole);
    if (value.userType() != qMetaTypeId<PrintProperty>())
        return std::nullopt;
    const PrintProperty property = value.value<PrintProperty>();
    if (property.kind != PrintProperty::Color)
        return std::nullopt;
    return property.color;
}

// The swatch: a square as high as the row less its margins, at its left.
QRect swatchRect(const QRect& row)
{
    // Clamped so that a row lower than both margins gives an empty square instead of a negative
    // size. A row 20 high gives a side of 16.
    const int side = std::max(0, row.height() - 2 * kSwatchMarginPx);
    return QRect(row.left() + kSwatchMarginPx, row.top() + kSwatchMarginPx, side, side);
}

} // namespace

PropertyItemDelegate::PropertyItemDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

PropertyItemDelegate::~PropertyItemDelegate() = default;

void PropertyItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const std::optional<QColor> colour = swatchColour(index);
    if (!colour) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    const QStyleOptionViewItem options = setOptions(index, option);
    const QRect swatch = swatchRect(options.rect);
    // The text starts after the square and a margin on each side of it: 16 + 4 = 20 pixels in for
    // a row 20 high.
    const QRect text = options.rect.adjusted(swatch.width() + 2 * kSwatchMarginPx, 0, 0, 0);
    painter->save();
    drawBackground(painter, options, index);
    painter->fillRect(swatch, *colour);
    painter->setPen(options.palette.color(QPalette::Text));
    // With a one pixel pen drawRect covers one pixel more than the rectangle's size each way, so
    // it is shrunk to keep the outline on the filled square.
    painter->drawRect(swatch.adjusted(0, 0, -1, -1));
    drawDisplay(painter, options, text, index.data(Qt::DisplayRole).toString());
    drawFocus(painter, options, options.rect);
    painter->restore();
}

QSize PropertyItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize base = QItemDelegate::sizeHint(option, index);
    if (!swatchColour(index))
        return base;
    return QSize(base.width() + base.height() + kSwatchMarginPx, base.height());
}
