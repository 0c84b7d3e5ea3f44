// A design feature that items can share (a stroke colour, a pen width or an
// item id) with the number of its registered uses. Travels in a QVariant as
// "PrintProperty"; equal properties hash alike.
#pragma once

#include <QColor>
#include <QMetaType>

#include <atomic>
#include <cstdint>

struct PrintShape;

struct PrintProperty {
    enum Kind : std::int32_t {
        None = 0,  // matches every item outside a group
        Color = 1, // `color` is the stroke colour
        Width = 2, // `width` is the pen width
        Id = 3,    // `id` is the item id
    };

    PrintProperty() = default;
    PrintProperty(std::int32_t kind, QColor color, float width, std::int32_t id, std::int32_t useCount);
    PrintProperty(const PrintProperty& other);
    PrintProperty& operator=(const PrintProperty& other);

    // The properties a job registers for an item: one use each, the unused
    // fields left as the job leaves them (invalid colour, width 0, id -1).
    static PrintProperty ofColor(QColor color);
    static PrintProperty ofWidth(float width);
    static PrintProperty ofId(int itemId);

    // Whether `property` applies to an item with this shape and id. Colours
    // compare by their #rrggbb name, so alpha is ignored here (unlike in ==).
    // An unknown kind matches nothing.
    static bool matches(const PrintProperty& property, const PrintShape& shape, int itemId, bool inGroup);

    std::int32_t kind = None;
    QColor color;
    float width = 0.0f;
    std::int32_t id = 0;
    std::atomic<std::int32_t> useCount{0};
};

// Same kind and same value of that kind: colours by rgba (alpha included),
// widths as floats (NaN equals nothing), ids exactly; kind None always. An
// unknown kind is equal to nothing, itself included. The use count plays no part.
bool operator==(const PrintProperty& a, const PrintProperty& b);
bool operator!=(const PrintProperty& a, const PrintProperty& b);
uint qHash(const PrintProperty& property, uint seed = 0);

Q_DECLARE_METATYPE(PrintProperty)
