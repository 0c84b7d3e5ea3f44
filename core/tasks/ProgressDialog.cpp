// The modal progress dialog of long-running layout tasks.
#include "tasks/ProgressDialog.h"

#include "tasks/TaskFailure.h"

#include <QDebug>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QtConcurrent>

// Shows a modal dialog while a pool task runs, then closes it and passes on the outcome. One
// watcher, connected here once, is reused for each run.
ProgressDialog::ProgressDialog(QWidget* parent)
    : QDialog(parent)
    , label(new QLabel(this))
    , progressBar(new QProgressBar(this))
{
    progressBar->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(progressBar);
    connect(&watcher, &QFutureWatcher<bool>::finished, this, &ProgressDialog::slotOnDone);
}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::run(QString text, std::function<bool()> task, std::function<void(bool)> done)
{
    label->setText(text);
    progressBar->setValue(0);
    this->done = std::move(done);
    failure.clear();
    // The watcher reports the end through the event loop, so even a task that finishes at once
    // cannot hide the dialog before show() below has run.
    watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), withFailureNames(std::move(task))));
    setModal(true);
    show();
}

void ProgressDialog::slotOnDone()
{
    // Hidden before the callback runs, so that whatever the callback opens is not blocked by this
    // modal dialog.
    hide();
    const bool result = resultOrFallback(watcher.future(), false, "ProgressDialog", failure);
    if (!done) {
        qDebug() << "ProgressDialog: task finished without a callback";
        return;
    }
    done(result);
}
