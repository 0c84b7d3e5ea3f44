// One property mapping: a row of the hub's print property model tied to a row
// of its laser profile model. Travels in a QVariant as "PrintPropertyMapping".
#pragma once

#include <QMetaType>
#include <QPersistentModelIndex>

struct PrintPropertyMapping {
    // Both follow their rows while rows move and become invalid when their
    // row is removed; a mapping with an invalid index matches no item.
    QPersistentModelIndex property; // row of the PrintPropertyModel
    QPersistentModelIndex profile;  // row of the LaserProfileModel
};

inline bool operator==(const PrintPropertyMapping& a, const PrintPropertyMapping& b)
{
    return a.property == b.property && a.profile == b.profile;
}

Q_DECLARE_METATYPE(PrintPropertyMapping)
