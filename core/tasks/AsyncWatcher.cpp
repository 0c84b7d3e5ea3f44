// Background tasks without a user interface.
#include "tasks/AsyncWatcher.h"

#include "tasks/TaskFailure.h"

#include <QDebug>
#include <QtConcurrent>

// Passes a task to the thread pool and, once its future finishes, delivers the outcome to the
// stored callback. The single connection made here serves every later run, since the same watcher
// is given each new future.
AsyncWatcher::AsyncWatcher()
    : QObject(nullptr)
{
    connect(&watcher, &QFutureWatcher<QVariant>::finished, this, &AsyncWatcher::slotOnDone);
}

AsyncWatcher::~AsyncWatcher() = default;

void AsyncWatcher::run(std::function<QVariant()> task, std::function<void(QVariant)> done,
                       std::function<void(int)> progress)
{
    // The callbacks and the cleared failure are in place before the future is watched, so
    // slotOnDone finds the state of this run.
    this->done = std::move(done);
    this->progress = std::move(progress);
    failure.clear();
    watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), withFailureNames(std::move(task))));
}

void AsyncWatcher::slotOnDone()
{
    const QVariant result = resultOrFallback(watcher.future(), QVariant(), "AsyncWatcher", failure);
    if (!done) {
        qDebug() << "AsyncWatcher: task finished without a callback";
        return;
    }
    done(result);
}
