// Drawing planned vector commands as a preview: one chain of polylines from
// the job area's origin, travel moves and cuts in their own half-transparent
// colours, and the fixed settings the preview plans with.
#pragma once

#include "device/DeviceUnits.h"
#include "device/VectorCommand.h"
#include "records/PrintShape.h"
#include "settings/SettingsResolver.h"

#include <QColor>
#include <QList>

// The resolution the preview plans at, in dots per inch.
constexpr double kPreviewDpi = Lumbra::Job::kEngraverDotsPerInch;

// Colour of travel moves (MoveTo) and of cuts (LineTo).
QColor travelColour();
QColor cutColour();

// A resolver that ignores its arguments and returns default PrintSettings.
SettingsResolver previewSettings();

// The preview of `commands` planned at `dpi`: a default parent shape whose
// children are the polylines, in millimetres (a × 25.4 / dpi). The chain
// starts with a travel polyline at (0, 0); each change between MoveTo and
// LineTo starts a new polyline at the last point, in the colour of the new
// move type, pen width 1. Settings commands are passed over. Without any move
// the result holds the single travel polyline of the point (0, 0).
PrintShape previewShape(const QList<Lumbra::Job::VectorCommand>& commands, double dpi);
