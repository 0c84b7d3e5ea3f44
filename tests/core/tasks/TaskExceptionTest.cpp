// Tasks that throw, behind the progress dialog and the watcher: the dialog
// closes, one debug line names what was thrown, the completion hears of the
// failure and the next task runs as usual.
#include "tasks/AsyncWatcher.h"
#include "tasks/ProgressDialog.h"
#include "tasks/TaskFailure.h"

#include "DebugMessageCapture.h"
#include "EventLoop.h"
#include "QtPrinters.h"
#include "geometry/ClipperUnits.h"

#include <QException>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>

using testsupport::waitUntil;

namespace {

// Sends throwing tasks through the progress dialog, the watcher and the bare wrapper, and checks
// how the failure is reported. A table pairs each thrown value with the text it should give. The
// dialog and watcher tests walk through that table: one failing run, whose single debug line and
// stored failure text are compared, and then a good run on the same object, which must succeed and
// clear the text. The last test calls a wrapped task directly.
struct Thrower {
    const char* name;
    std::function<void()> raise;
    QString failure;
};

// The expected text is the type name, a colon and what(); an int has no what(), so its type name
// stands alone. The what() texts of std::bad_alloc and QException come from the standard library,
// so these rows depend on the one in use.
const Thrower throwers[] = {
    {"out of memory", [] { throw std::bad_alloc(); }, "std::bad_alloc: std::bad_alloc"},
    {"coordinate Clipper cannot hold", [] { mmToClipperUnits(std::nan("")); },
     "ClipperCoordinateError: " + QString::fromUtf8(ClipperCoordinateError(std::nan("")).what())},
    {"standard error", [] { throw std::runtime_error("disk gone"); }, "std::runtime_error: disk gone"},
    {"Qt exception", [] { throw QException(); }, "QException: std::exception"},
    {"not an exception class", [] { throw 7; }, "int"},
};

} // namespace

TEST(TaskException, ProgressDialogClosesReportsAndGoesOn)
{
    for (const Thrower& thrower : throwers) {
        SCOPED_TRACE(thrower.name);
        ProgressDialog dialog;
        std::optional<bool> received;
        {
            // The capture ends with this block, before the second run starts.
            const DebugMessageCapture capture;
            dialog.run("Pack Objects", [&thrower]() -> bool {
                thrower.raise();
                return true;
            }, [&received](bool result) { received = result; });
            ASSERT_TRUE(waitUntil([&] { return received.has_value(); }));
            // Comparing with a list of one element also demands that the line was printed once and
            // not repeated.
            EXPECT_EQ(capture.messages().filter("ProgressDialog:"),
                      QStringList{"ProgressDialog: the task failed: " + thrower.failure});
        }
        EXPECT_FALSE(*received);
        EXPECT_EQ(dialog.failure, thrower.failure);
        EXPECT_FALSE(dialog.isVisible());

        // Without the reset the next wait would return at once on the value left by the failed
        // run.
        received.reset();
        dialog.run("Pack Objects", [] { return true; }, [&received](bool result) { received = result; });
        ASSERT_TRUE(waitUntil([&] { return received.has_value(); }));
        EXPECT_TRUE(*received);
        EXPECT_TRUE(dialog.failure.isEmpty());
    }
}

// A failed task still calls the result callback, with an invalid QVariant. The optional keeps the
// two questions apart: has_value() says that the callback ran, isValid() that it was given a
// result.
TEST(TaskException, WatcherReportsAnInvalidResultAndGoesOn)
{
    for (const Thrower& thrower : throwers) {
        SCOPED_TRACE(thrower.name);
        AsyncWatcher watcher;
        std::optional<QVariant> received;
        {
            const DebugMessageCapture capture;
            watcher.run([&thrower] {
                thrower.raise();
                return QVariant(1);
            }, [&received](QVariant result) { received = result; }, [](int) {});
            ASSERT_TRUE(waitUntil([&] { return received.has_value(); }));
            EXPECT_EQ(capture.messages().filter("AsyncWatcher:"),
                      QStringList{"AsyncWatcher: the task failed: " + thrower.failure});
        }
        EXPECT_FALSE(received->isValid());
        EXPECT_EQ(watcher.failure, thrower.failure);

        received.reset();
        watcher.run([] { return QVariant(2); }, [&received](QVariant result) { received = result; }, [](int) {});
        ASSERT_TRUE(waitUntil([&] { return received.has_value(); }));
        EXPECT_EQ(received->toInt(), 2);
        EXPECT_TRUE(watcher.failure.isEmpty());
    }
}

// The wrapper turns whatever the task throws into a TaskFailure that carries the type name in its
// text. The task is called on this thread, with no dialog or watcher between.
TEST(TaskException, AFailureKeepsItsNameThroughTheFuture)
{
    const std::function<int()> task = withFailureNames<int>([]() -> int { throw std::out_of_range("row 9"); });
    try {
        task();
        // Reached if nothing was thrown. An exception of another type passes the handler below and
        // fails the test through GoogleTest.
        FAIL() << "the wrapped task returned";
    } catch (const TaskFailure& failure) {
        EXPECT_EQ(failure.description(), "std::out_of_range: row 9");
        EXPECT_STREQ(failure.what(), "std::out_of_range: row 9");
    }
}
