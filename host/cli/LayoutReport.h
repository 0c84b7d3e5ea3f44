// What the host writes about a layout: the report of every job's items as
// JSON, and an image of every job's bed.
//
// Report format:
//   {"jobs": [{"id": 0, "cell": [column, row], "bedMm": [width, height],
//              "items": [{"id": 3, "parentId": -1, "group": false,
//                         "outlines": [[[x, y], ...], ...]}, ...]}, ...]}
// Jobs come in ascending id. A job's items are its top-level layout items in
// ascending id, each followed depth first by the layout items below it
// (parents before children). "parentId" is the id of the group an item sits
// in, -1 at the top level. A leaf's "outlines" are the polylines of its path
// in its job's bed coordinates in millimetres, after the whole transform (its
// own position, rotation and scale and those of its groups); a group's are
// empty.
#pragma once

#include "OutputFile.h"

#include <QImage>
#include <QJsonDocument>
#include <QList>
#include <QString>

#include <ostream>

class LayoutItem;
class PrintJob;
class PrintViewScene;

namespace host {

// Pixels per millimetre of the job images.
constexpr double kImagePixelsPerMm = 4.0;

// The scene's jobs in ascending id, found through its lookups.
QList<PrintJob*> jobsById(const PrintViewScene& scene);

// The layout items directly on the bed of `job`, in ascending id; none
// when the job has no bed.
QList<LayoutItem*> topLevelItems(const PrintJob& job);

QJsonDocument layoutReport(const PrintViewScene& scene);

// Writes layoutReport as indented JSON to `path` (writeOutputFile: only a
// regular file is replaced, and only once the whole report is written).
// Throws OutputError naming the file when it cannot be written.
void writeLayoutReport(const PrintViewScene& scene, const QString& path);

// The same to `out`; throws OutputError when the stream fails.
void writeLayoutReport(const PrintViewScene& scene, std::ostream& out);

// The bed of `job` as the scene draws it, kImagePixelsPerMm pixels per
// millimetre (at least one pixel each way), on white.
QImage jobImage(PrintViewScene& scene, const PrintJob& job);

// Writes job-<id>.png into `folder` (made when missing) for every job
// (writeOutputFile), drawn without the selection's frames (the selection is
// kept). Throws OutputError naming the file or folder that cannot be
// written.
void writeJobImages(PrintViewScene& scene, const QString& folder);

} // namespace host
