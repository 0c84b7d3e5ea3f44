// The choice of the "InitialSortOrder" parameter, carried inside a QVariant
// as a pointer to this holder.
#pragma once

#include "algorithm/EnumParameterHolder.h"

#include <QObject>

class NestingInitialSort : public QObject {
    Q_OBJECT
    Q_PROPERTY(Values value MEMBER value)
public:
    enum Values {
        LargestFirst = 0,  // descending absolute outline area (the default)
        SmallestFirst = 1, // ascending absolute outline area
        Random = 2,        // shuffled
    };
    Q_ENUM(Values)

    explicit NestingInitialSort(Values value) : QObject(nullptr), value(value)
    {
        registerEnumHolderConverters<NestingInitialSort>();
    }

    Values value;
};

Q_DECLARE_METATYPE(NestingInitialSort*)
