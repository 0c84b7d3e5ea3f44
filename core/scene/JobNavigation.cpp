// View animation, arrows and job name overlays of the bed-view scene.
#include "scene/JobNavigation.h"

#include "scene/PrintJob.h"
#include "scene/PrintViewScene.h"

#include <QEasingCurve>
#include <QGraphicsObject>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPropertyAnimation>

namespace {

// Moves the views, arrows and job overlays to one bed rectangle. The three steps run in turn and
// share nothing but the scene: the views glide to the bed plus its margin, the arrows are placed
// by asking the scene which neighbouring cells are taken, and the header and name go above the
// bed's top edge. The arrow step works from the scene's current job rather than from the job
// passed in, so the caller makes that job current first, as PrintViewScene::showJob does.
constexpr int kViewAnimationMs = 400;
constexpr double kViewMarginMm = 20.0;
constexpr double kArrowDistanceMm = 100.0;
constexpr double kOverlayGapMm = 15.0;

void animateViews(PrintViewScene& scene, const QRectF& bedMm)
{
    // A 200 x 100 bed at (0, 0) gives the target (-20, -20) with size 240 x 140.
    const QRectF viewEnd = bedMm.adjusted(-kViewMarginMm, -kViewMarginMm, kViewMarginMm, kViewMarginMm);
    for (QGraphicsView* view : scene.views()) {
        auto* animation = new QPropertyAnimation(view, "sceneRect");
        animation->setDuration(kViewAnimationMs);
        animation->setStartValue(view->sceneRect());
        animation->setEndValue(viewEnd);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        // The view is the animation's parent, so the animation dies with the view if it has not
        // finished and deleted itself by then.
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void placeArrows(PrintViewScene& scene, const QRectF& bedMm)
{
    // Stays (0, 0) without an arrow widget; the arrows' own origins then land on the centres.
    QPointF half;
    if (scene.arrowWidget)
        half = QPointF(qRound(scene.arrowWidget->width() * 0.5), qRound(scene.arrowWidget->height() * 0.5));
    const double x = bedMm.x();
    const double y = bedMm.y();
    const double w = bedMm.width();
    const double h = bedMm.height();
    // Same order as scene.arrows and neighbourOffsets, because one index k reads all three below.
    const std::array<QPointF, 4> centres{{
        {x - kArrowDistanceMm, y + h / 2},
        {x + w / 2, y - kArrowDistanceMm},
        {x + w + kArrowDistanceMm, y + h / 2},
        {x + w / 2, y + h + kArrowDistanceMm},
    }};
    for (std::size_t k = 0; k < scene.arrows.size(); ++k) {
        QGraphicsObject* arrow = scene.arrows[k];
        if (!arrow)
            continue;
        const PrintViewScene::Cell offset = PrintViewScene::neighbourOffsets[k];
        if (scene.isCellOccupied(offset.first, offset.second)) {
            arrow->setVisible(false);
            continue;
        }
        arrow->setVisible(true);
        arrow->setPos(centres[k] - half);
    }
}

void placeJobOverlays(PrintViewScene& scene, const QRectF& bedMm, const PrintJob& job)
{
    const QSize header = scene.jobHeaderWidget ? scene.jobHeaderWidget->size() : QSize();
    // With the bed's top at y = 100 and a header 40 high, both overlays sit at y = 100 - 40 - 15 =
    // 45.
    const double overlayY = bedMm.y() - header.height() - kOverlayGapMm;
    if (scene.jobHeaderOverlay) {
        scene.jobHeaderOverlay->setPos(bedMm.x() + 5, overlayY);
        scene.jobHeaderOverlay->setVisible(true);
    }
    if (scene.jobNameEdit)
        scene.jobNameEdit->setText(job.name());
    if (scene.jobNameOverlay) {
        scene.jobNameOverlay->setPos(bedMm.x() + header.width() + 10, overlayY);
        scene.jobNameOverlay->setVisible(true);
    }
}

} // namespace

void showJobNavigation(PrintViewScene& scene, const QRectF& bedMm, const PrintJob& job)
{
    animateViews(scene, bedMm);
    placeArrows(scene, bedMm);
    placeJobOverlays(scene, bedMm, job);
}
