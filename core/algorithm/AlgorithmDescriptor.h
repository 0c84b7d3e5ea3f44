// What an algorithm plug-in says of its algorithm: id, title, parameters with
// their defaults, and two flags that are carried unchanged for the host.
#pragma once

#include "algorithm/AlgorithmParameter.h"

#include <QList>
#include <QString>

struct AlgorithmDescriptor {
    QString id;     // key of the algorithm in the loader, e.g. "PackSheets"
    QString title;  // text of the progress dialog while it runs
    bool flagA = false;
    QList<AlgorithmParameter> parameters; // in the plug-in's order, with defaults
    bool flagB = false;
};
