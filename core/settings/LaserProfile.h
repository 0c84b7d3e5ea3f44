// A named set of laser settings that print properties can be mapped to.
// Travels in a QVariant as "LaserProfile".
#pragma once

#include "records/PrintSettings.h"

#include <QMetaType>
#include <QString>

struct LaserProfile {
    QString name;
    PrintSettings settings;
};

// Equal names and all ten settings fields equal (doubles exactly, NaN unequal).
bool operator==(const LaserProfile& a, const LaserProfile& b);
bool operator!=(const LaserProfile& a, const LaserProfile& b);

Q_DECLARE_METATYPE(LaserProfile)
