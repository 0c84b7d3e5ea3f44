// Comparison, hashing and item matching of print properties.
#include "settings/PrintProperty.h"

#include "records/PrintShape.h"

#include <QHash>

// Builds, copies, compares and hashes print properties, and tests whether one applies to an item.
// The kind selects the one field that counts, so the other fields may hold anything without
// affecting equality, hash or match. Equality and hash must read the same field in the same way,
// or hash lookups would miss equal properties.
PrintProperty::PrintProperty(std::int32_t kind, QColor color, float width, std::int32_t id, std::int32_t useCount)
    : kind(kind)
    , color(color)
    , width(width)
    , id(id)
    , useCount(useCount)
{
}

// Written by hand because std::atomic cannot be copied; the count is read as a plain number and
// starts a new, independent counter.
PrintProperty::PrintProperty(const PrintProperty& other)
    : kind(other.kind)
    , color(other.color)
    , width(other.width)
    , id(other.id)
    , useCount(other.useCount.load())
{
}

PrintProperty& PrintProperty::operator=(const PrintProperty& other)
{
    kind = other.kind;
    color = other.color;
    width = other.width;
    id = other.id;
    useCount.store(other.useCount.load());
    return *this;
}

PrintProperty PrintProperty::ofColor(QColor color)
{
    return PrintProperty(Color, color, 0.0f, -1, 1);
}

PrintProperty PrintProperty::ofWidth(float width)
{
    return PrintProperty(Width, QColor(), width, -1, 1);
}

PrintProperty PrintProperty::ofId(int itemId)
{
    return PrintProperty(Id, QColor(), 0.0f, itemId, 1);
}

bool PrintProperty::matches(const PrintProperty& property, const PrintShape& shape, int itemId, bool inGroup)
{
    switch (property.kind) {
    case None:
        return !inGroup;
    case Color:
        // name() leaves alpha out: half-transparent red #80ff0000 and opaque red both give
        // "#ff0000" and match, though == tells them apart.
        return property.color.name() == shape.color.name();
    case Width:
        return property.width == shape.penWidth;
    case Id:
        return property.id == itemId;
    default:
        return false;
    }
}

bool operator==(const PrintProperty& a, const PrintProperty& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case PrintProperty::None:
        return true;
    case PrintProperty::Color:
        return a.color.rgba() == b.color.rgba();
    case PrintProperty::Width:
        return a.width == b.width;
    case PrintProperty::Id:
        return a.id == b.id;
    default:
        return false;
    }
}

bool operator!=(const PrintProperty& a, const PrintProperty& b)
{
    return !(a == b);
}

uint qHash(const PrintProperty& property, uint seed)
{
    switch (property.kind) {
    case PrintProperty::None:
        return seed;
    case PrintProperty::Color:
        // The small constant differs per kind, which spreads equal raw values apart: id 4 with
        // seed 0 gives 3 ^ 4 = 7. Remaining collisions are harmless, since == compares the kinds
        // first.
        return 1u ^ property.color.rgba() ^ seed;
    case PrintProperty::Width:
        return 2u ^ qHash(property.width, 0) ^ seed;
    case PrintProperty::Id:
        return 3u ^ uint(property.id) ^ seed;
    default:
        return uint(property.kind) ^ seed;
    }
}
