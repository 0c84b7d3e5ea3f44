// A modal dialog that runs a task on Qt's global thread pool and hands the
// task's result to a callback on the dialog's thread when it has finished.
//
// A task that throws fails: the dialog closes, one debug line names what was
// thrown, `failure` holds that name and `done` receives false. The program
// goes on; `done` tells a failed task from one that returned false by a
// non-empty `failure`.
#pragma once

#include <QDialog>
#include <QFutureWatcher>

#include <functional>

class QLabel;
class QProgressBar;

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget* parent = nullptr);
    ~ProgressDialog() override;

    // Shows `text`, resets the bar to 0, clears `failure`, starts `task` on
    // the global pool and shows the dialog modally without blocking. A later
    // run replaces the watched task and the callback.
    void run(QString text, std::function<bool()> task, std::function<void(bool)> done);

    QLabel* label = nullptr;
    QProgressBar* progressBar = nullptr;
    QFutureWatcher<bool> watcher;
    std::function<void(bool)> done;
    QString failure; // what the last task threw; empty while it returned normally

public slots:
    // Hides the dialog and calls `done` with the task's result, or with false
    // after the task threw (see `failure`).
    void slotOnDone();
};
