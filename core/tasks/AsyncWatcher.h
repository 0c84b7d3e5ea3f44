// Runs a task on Qt's global thread pool and hands its result to a callback
// on the watcher's thread. A new run replaces the watched task: the result of
// a task still running is dropped.
//
// A task that throws fails: one debug line names what was thrown, `failure`
// holds that name and `done` receives an invalid QVariant. The program goes
// on.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QVariant>

#include <functional>

class AsyncWatcher : public QObject {
    Q_OBJECT
public:
    AsyncWatcher();
    ~AsyncWatcher() override;

    // Stores both callbacks, clears `failure` and starts `task`; returns at
    // once. The int callback is only kept.
    void run(std::function<QVariant()> task, std::function<void(QVariant)> done,
             std::function<void(int)> progress);

    std::function<void(QVariant)> done;
    std::function<void(int)> progress;
    QFutureWatcher<QVariant> watcher;
    QString failure; // what the watched task threw; empty while it returned normally

public slots:
    // Calls `done` with the result of the watched task, or with an invalid
    // QVariant after it threw (see `failure`).
    void slotOnDone();
};
