// Making a job current: scene rectangle, view animation, arrows and the job
// name overlays.
#include "scene/PrintViewScene.h"

#include "EventLoop.h"
#include "QtPrinters.h"
#include "TestScene.h"
#include "scene/PrintJob.h"

#include <QGraphicsObject>
#include <QGraphicsView>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using testsupport::TestScene;
using testsupport::waitUntil;

// The values index the scene's arrows array through arrow(), so their order has to match the order
// of that array.
enum Arrow { Left = 0, Up = 1, Right = 2, Down = 3 };

class JobNavigation : public ::testing::Test {
protected:
    QGraphicsObject* arrow(Arrow k) const { return f.scene.arrows[std::size_t(k)]; }

    TestScene f;
};

TEST_F(JobNavigation, ShowsAJobBesideJobZero)
{
    // Two views, so that an animation that moves just one of them fails the wait below.
    QGraphicsView view(&f.scene);
    QGraphicsView secondView(&f.scene);
    const QPointF leftBefore = arrow(Left)->pos();
    ASSERT_EQ(leftBefore, QPointF(-100 - 13, 260 - 13)) << "job 0 showed its left arrow";

    PrintJob* job = f.scene.createJob(1, 0, -1);
    ASSERT_EQ(job->bedPos(), QPointF(680, 0));
    f.scene.showJob(job->id);

    EXPECT_EQ(f.scene.currentJobId, job->id);
    EXPECT_EQ(f.scene.sceneRect(), QRectF(680, 0, 610, 520));
    // The scene rectangle has its new value at once, while the views travel to it grown by 20 on
    // each side: 680 - 20 = 660 and 610 + 40 = 650.
    const QRectF viewEnd(660, -20, 650, 560);
    ASSERT_TRUE(waitUntil([&] { return view.sceneRect() == viewEnd && secondView.sceneRect() == viewEnd; }, 3000))
        << "views stopped at " << view.sceneRect().x() << ", " << view.sceneRect().y();

    EXPECT_FALSE(arrow(Left)->isVisible()) << "job 0 holds the cell on the left";
    EXPECT_EQ(arrow(Left)->pos(), leftBefore);
    struct Shown {
        Arrow arrow;
        QPointF centre;
    };
    // Arrow centres lie 100 outside the middle of a bed edge. For Right, x = 680 + 610 + 100 =
    // 1390 and y = 520 / 2 = 260; pos() is 13 less on both axes.
    for (const Shown& shown : {Shown{Up, {985, -100}}, Shown{Right, {1390, 260}}, Shown{Down, {985, 620}}}) {
        SCOPED_TRACE(int(shown.arrow));
        EXPECT_TRUE(arrow(shown.arrow)->isVisible());
        EXPECT_EQ(arrow(shown.arrow)->pos(), shown.centre - QPointF(13, 13));
    }
    EXPECT_EQ(arrow(Right)->pos(), QPointF(1377, 247));

    // The x of the name overlay depends on this width: 680 + 5 for the header, then 685 + 60 + 5 =
    // 750.
    ASSERT_EQ(f.scene.jobHeaderWidget->size(), QSize(60, 20));
    EXPECT_TRUE(f.scene.jobHeaderOverlay->isVisible());
    EXPECT_EQ(f.scene.jobHeaderOverlay->pos(), QPointF(685, -35));
    EXPECT_TRUE(f.scene.jobNameOverlay->isVisible());
    EXPECT_EQ(f.scene.jobNameOverlay->pos(), QPointF(750, -35));
    EXPECT_EQ(f.scene.jobNameEdit->text(), QString("Job 1"));
}

TEST_F(JobNavigation, LeftArrowOfAJobWithAFreeCellOnItsLeft)
{
    // Cell (1, 1) starts at y = 520 + 70 = 590, and its left neighbour (0, 1) is free.
    PrintJob* job = f.scene.createJob(1, 1, -1);
    f.scene.showJob(job->id);
    EXPECT_EQ(f.scene.sceneRect(), QRectF(680, 590, 610, 520));
    EXPECT_TRUE(arrow(Left)->isVisible());
    EXPECT_EQ(arrow(Left)->pos(), QPointF(580 - 13, 590 + 260 - 13));
    EXPECT_TRUE(arrow(Up)->isVisible()) << "cell (1, 0) is free";
}

TEST_F(JobNavigation, ANewNeighbourHidesItsArrow)
{
    ASSERT_TRUE(arrow(Right)->isVisible());
    // No showJob() follows, so createJob() itself has to refresh the arrows of the job that stays
    // current.
    f.scene.createJob(1, 0, -1);
    EXPECT_FALSE(arrow(Right)->isVisible());
    EXPECT_EQ(f.scene.currentJobId, 0);
}

TEST_F(JobNavigation, UnknownIdDoesNothing)
{
    QGraphicsView view(&f.scene);
    f.scene.showJob(12);
    EXPECT_EQ(f.scene.currentJobId, 0);
    EXPECT_EQ(f.scene.sceneRect(), QRectF(0, 0, 610, 520));
    EXPECT_EQ(f.scene.jobNameEdit->text(), QString("Job 0"));
}

TEST_F(JobNavigation, ShowingTheCurrentJobAgainRestartsTheAnimation)
{
    QGraphicsView view(&f.scene);
    f.scene.showJob(0);
    const QRectF viewEnd(-20, -20, 650, 560);
    ASSERT_TRUE(waitUntil([&] { return view.sceneRect() == viewEnd; }, 3000));
    // Moves the view away by hand. Job and scene rectangle stay the same, so the view gets back
    // only if showJob() animates without a change of job.
    view.setSceneRect(QRectF(500, 500, 10, 10));
    f.scene.showJob(0);
    EXPECT_TRUE(waitUntil([&] { return view.sceneRect() == viewEnd; }, 3000));
}

} // namespace
