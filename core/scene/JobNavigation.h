// Job navigation of the bed-view scene: the views animated to the bed of the
// job being shown, an arrow beside each bed edge whose neighbouring grid cell
// is free, and the job's header and name above the bed.
#pragma once

class PrintJob;
class PrintViewScene;
class QRectF;

// Animates every view of `scene` to `bedMm` (scene millimetres) with a 20 mm
// margin, shows the arrows toward free neighbouring cells of the current job
// (hiding the others, which keep their place) and places the header and name
// overlays above the bed, with the job's name in the name editor. Arrows,
// overlays and widgets the host has not set are left out.
void showJobNavigation(PrintViewScene& scene, const QRectF& bedMm, const PrintJob& job);
