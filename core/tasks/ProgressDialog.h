// A modal dialog that runs a task on Qt's global thread pool and hands the
// task's result to a callback on the dialog's thread when it has finished.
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

    // Shows `text`, resets the bar to 0, starts `task` on the global pool and
    // shows the dialog modally without blocking. A later run replaces the
    // watched task and the callback.
    void run(QString text, std::function<bool()> task, std::function<void(bool)> done);

    QLabel* label = nullptr;
    QProgressBar* progressBar = nullptr;
    QFutureWatcher<bool> watcher;
    std::function<void(bool)> done;

public slots:
    // Hides the dialog and calls `done` with the task's result.
    void slotOnDone();
};
