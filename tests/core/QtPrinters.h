// Readable GoogleTest output for the Qt value types the layout tests compare.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <ostream>

// Lets GoogleTest print these types as readable values when a comparison fails. It finds each
// overload by argument-dependent lookup, so they stay in the global namespace beside the Qt types,
// inline for use in several test sources.
inline void PrintTo(const QPointF& point, std::ostream* out)
{
    *out << "(" << point.x() << ", " << point.y() << ")";
}

inline void PrintTo(const QRectF& rect, std::ostream* out)
{
    *out << "(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ")";
}

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QColor& color, std::ostream* out)
{
    *out << color.name(QColor::HexArgb).toStdString();
}
