// Background tasks with result callbacks, on a real event loop.
#include "tasks/AsyncWatcher.h"

#include "EventLoop.h"

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using testsupport::waitUntil;

// Runs tasks in the background through a watcher and checks what is delivered back on the test's
// own thread. A task returns a QVariant, which is handed to the result callback once the event
// loop gets to run, so the tests wait with waitUntil() before they look at anything. The tests
// also cover a run replaced by a later one, a task that is done before events are handled, and a
// run without callbacks.
TEST(AsyncWatcher, HandsTheResultToTheCallbackOnItsThread)
{
    AsyncWatcher watcher;
    QVariant result;
    QThread* callbackThread = nullptr;
    watcher.run([] { return QVariant(42); }, [&](QVariant value) {
        result = value;
        callbackThread = QThread::currentThread();
    }, [](int) {});
    ASSERT_TRUE(waitUntil([&] { return result.isValid(); }));
    EXPECT_EQ(result.toInt(), 42);
    EXPECT_EQ(callbackThread, QThread::currentThread());
}

// The first task spins until released, so it is still running when the second run starts and it
// finishes afterwards. Its result belongs to a replaced run and must not reach either callback.
TEST(AsyncWatcher, SecondRunWins)
{
    AsyncWatcher watcher;
    std::atomic<bool> releaseFirst{false};
    std::vector<QString> calls;
    watcher.run([&releaseFirst] {
        while (!releaseFirst.load())
            QThread::msleep(1);
        return QVariant("first");
    }, [&](QVariant value) { calls.push_back("first callback: " + value.toString()); }, [](int) {});
    watcher.run([] { return QVariant("second"); },
                [&](QVariant value) { calls.push_back("second callback: " + value.toString()); }, [](int) {});
    releaseFirst = true;
    ASSERT_TRUE(waitUntil([&] { return !calls.empty(); }));
    // Let anything the first task could still deliver arrive.
    QThreadPool::globalInstance()->waitForDone(2000);
    // The condition is never true, so this handles events for the full 100 ms and a late or second
    // delivery would show.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(calls, (std::vector<QString>{"second callback: second"}));
}

TEST(AsyncWatcher, TaskFinishedBeforeEventsAreSeenIsReportedOnce)
{
    AsyncWatcher watcher;
    int calls = 0;
    watcher.run([] { return QVariant(1); }, [&calls](QVariant) { ++calls; }, [](int) {});
    // This blocks without handling events, so the task is already finished when the first
    // notification can be seen.
    QThreadPool::globalInstance()->waitForDone(2000);
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(calls, 1);
}

TEST(AsyncWatcher, FinishingWithoutCallbackDoesNotThrow)
{
    AsyncWatcher watcher;
    watcher.run([] { return QVariant(1); }, {}, {});
    ASSERT_TRUE(waitUntil([&] { return watcher.watcher.isFinished(); }));
    waitUntil([] { return false; }, 50);
}
