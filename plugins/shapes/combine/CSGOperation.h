// The choice-valued parameter "OpType" of the region combination: which
// Boolean operation combines the two outlines.
#pragma once

#include "algorithm/EnumParameterHolder.h"

#include <QObject>

class CSGOperation : public QObject {
    Q_OBJECT
    Q_PROPERTY(Values value MEMBER value)
public:
    // A fixed underlying type, so an int outside the keys reaches the run as
    // itself and is refused there instead of reading as UNION.
    enum Values : int { UNION = 0, SUBTRACT = 1, INTERSECT = 2 };
    Q_ENUM(Values)

    // No parent; the first holder made in this library registers the
    // converters (holder to Values, int to holder, holder to int).
    explicit CSGOperation(Values value) : QObject(nullptr), value(value)
    {
        registerEnumHolderConverters<CSGOperation>();
    }

    Values value;
};
