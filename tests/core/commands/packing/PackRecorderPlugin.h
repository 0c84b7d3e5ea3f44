// A test-only packing plug-in: it registers the id "PackSheets", records
// what each run was given (parameters, the selected parts and the thread it
// ran on) and answers with a result a real packer would give: each part is
// moved to its own slot along the top of the bed, and with "NewJobForLast"
// the last part goes into a new job to the right of the current one. With
// "Throw" the run throws after recording a first move.
#pragma once

#include <QRectF>
#include <QString>
#include <QVariant>

#include <map>
#include <vector>

struct PackedPart {
    int id = -1;
    bool isGroup = false;
    int leafCount = 0;
    QRectF sceneBounds;
};

struct PackRecord {
    int runs = 0;
    bool ranOffTheCreatingThread = false;
    std::map<QString, QVariant> parameters;
    std::vector<PackedPart> parts;
};

// Slot k of the packed result, in bed coordinates (millimetres).
inline QPointF packedSlot(int k)
{
    return QPointF(10.0 + 150.0 * k, 20.0);
}

extern "C" {
using PackRecordFunction = PackRecord* (*)();
}
