// The modal progress dialog on a real event loop.
#include "tasks/ProgressDialog.h"

#include "EventLoop.h"
#include "algorithm/AlgorithmSignalBus.h"

#include <QLabel>
#include <QProgressBar>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

using testsupport::waitUntil;

// Drives the modal progress dialog with tasks that run on the thread pool while the test keeps the
// event loop going. run() shows the given text, sets the bar back to 0 and opens the dialog; when
// the task ends, the dialog closes and the callback receives the task's bool. Tasks that must be
// observed while running wait on an atomic flag that the test sets later.
TEST(ProgressDialog, ConstructionBuildsLabelAndBar)
{
    ProgressDialog dialog;
    ASSERT_NE(dialog.label, nullptr);
    ASSERT_NE(dialog.progressBar, nullptr);
    EXPECT_EQ(dialog.label->parent(), &dialog);
    EXPECT_EQ(dialog.progressBar->parent(), &dialog);
}

TEST(ProgressDialog, ShowsTextResetsBarAndHandsBackTheResult)
{
    for (const bool taskResult : {true, false}) {
        ProgressDialog dialog;
        // A bar already at 40 shows that run() resets it, which a new bar at its starting value
        // could not.
        dialog.progressBar->setValue(40);
        std::atomic<bool> release{false};
        std::optional<bool> received;
        // The task spins until released, so text, bar and visibility can be checked while the
        // dialog is certainly still open.
        dialog.run("Pack Objects", [&release, taskResult] {
            while (!release.load())
                QThread::msleep(1);
            return taskResult;
        }, [&received](bool result) { received = result; });

        EXPECT_EQ(dialog.label->text(), "Pack Objects");
        EXPECT_EQ(dialog.progressBar->value(), 0);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.isModal());
        release = true;
        ASSERT_TRUE(waitUntil([&] { return received.has_value(); }));
        EXPECT_EQ(*received, taskResult);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(ProgressDialog, ProgressFromThePoolReachesTheBar)
{
    ProgressDialog dialog;
    AlgorithmSignalBus bus;
    // The signal is emitted on a pool thread while the bar lives on this one, so Qt's automatic
    // connection queues the call. The bar changes when this thread handles events, not at the
    // emit.
    QObject::connect(&bus, &AlgorithmSignalBus::progressChanged, dialog.progressBar, &QProgressBar::setValue);
    std::atomic<bool> release{false};
    bool finished = false;
    dialog.run("Working", [&] {
        emit bus.progressChanged(60);
        while (!release.load())
            QThread::msleep(1);
        return true;
    }, [&finished](bool) { finished = true; });
    // This comes before the release, so 60 has to arrive while the task is still running.
    ASSERT_TRUE(waitUntil([&] { return dialog.progressBar->value() == 60; }));
    release = true;
    ASSERT_TRUE(waitUntil([&] { return finished; }));
}

TEST(ProgressDialog, FinishingWithoutCallbackDoesNotThrow)
{
    ProgressDialog dialog;
    dialog.run("No callback", [] { return true; }, {});
    ASSERT_TRUE(waitUntil([&] { return dialog.watcher.isFinished() && !dialog.isVisible(); }));
}
