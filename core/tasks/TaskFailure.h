// What a background task threw, carried through QtConcurrent's future with
// its name. QtConcurrent keeps a QException as it is but turns anything else
// into a bare QUnhandledException; a task wrapped by withFailureNames throws
// a TaskFailure instead, which keeps the type and text of what it caught;
// resultOrFallback reads the result back and reports such a failure.
#pragma once

#include <QException>
#include <QFuture>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

class TaskFailure : public QException {
public:
    explicit TaskFailure(QString description);

    void raise() const override;
    TaskFailure* clone() const override;
    const char* what() const noexcept override;

    // "std::bad_alloc: std::bad_alloc"-like: the exception's type, then its text.
    QString description() const;

private:
    QString text;
    QByteArray utf8;
};

// A description of the exception being handled: the TaskFailure's own text,
// otherwise the type of what was caught and, for a std::exception, its
// what(). Call it only inside a catch block.
QString describeCurrentException();

// `task`, except that anything it throws other than a QException leaves it as
// a TaskFailure naming that exception.
template <typename Result>
std::function<Result()> withFailureNames(std::function<Result()> task)
{
    return [task = std::move(task)]() -> Result {
        try {
            return task();
        } catch (const QException&) {
            throw;
        } catch (...) {
            throw TaskFailure(describeCurrentException());
        }
    };
}

// describeCurrentException, also written as one debug line
// "<owner>: the task failed: <description>". Call it only inside a catch
// block.
QString reportCurrentFailure(const char* owner);

// The result of `future`'s finished task, or `fallback` when the task threw:
// then `failure` holds what reportCurrentFailure said of it.
template <typename Result>
Result resultOrFallback(const QFuture<Result>& future, Result fallback, const char* owner, QString& failure)
{
    try {
        return future.result();
    } catch (...) {
        failure = reportCurrentFailure(owner);
        return fallback;
    }
}
