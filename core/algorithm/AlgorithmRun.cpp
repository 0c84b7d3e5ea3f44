// An algorithm's run on the pool behind the scene's progress dialog.
#include "algorithm/AlgorithmRun.h"

#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmSignalBus.h"
#include "scene/PrintViewScene.h"
#include "tasks/ProgressDialog.h"
#include "tasks/TaskFailure.h"

#include <QGraphicsItem>
#include <QProgressBar>

namespace {

// Qt computes an item's scene transform when it is first asked for and
// caches it; the scene prunes its selection list when it is read. A run asks
// for both on a pool thread while the GUI thread goes on, so both are
// brought up to date here first and the run only reads them.
void settleSceneTransforms(QGraphicsItem* item)
{
    item->sceneTransform();
    for (QGraphicsItem* child : item->childItems())
        settleSceneTransforms(child);
}

void prepareSceneForPoolReads(PrintViewScene* scene)
{
    for (QGraphicsItem* item : scene->items()) {
        if (!item->parentItem())
            settleSceneTransforms(item);
    }
    scene->selectedLayoutItems();
}

} // namespace

bool runAlgorithmBehindProgressDialog(const std::shared_ptr<Algorithm>& algorithm, const QString& title,
                                      std::function<void()> apply, std::function<void(const QString& failure)> ended)
{
    PrintViewScene* scene = algorithm->scene;
    ProgressDialog* dialog = scene ? scene->progressDialog : nullptr;
    if (!dialog)
        return false;
    prepareSceneForPoolReads(scene);
    const QMetaObject::Connection progress = QObject::connect(
        algorithm->bus.get(), &AlgorithmSignalBus::progressChanged, dialog->progressBar, &QProgressBar::setValue);

    // What the run threw is caught inside the task, so the dialog hands the
    // completion a plain false and adds no report of its own.
    auto failure = std::make_shared<QString>();
    dialog->run(
        title,
        [algorithm, failure] {
            try {
                algorithm->run();
                return true;
            } catch (...) {
                *failure = describeCurrentException();
                return false;
            }
        },
        [algorithm, dialog, failure, progress, apply = std::move(apply), ended = std::move(ended)](bool ran) {
            QObject::disconnect(progress);
            if (ran) {
                apply();
            } else {
                algorithm->children.clear();
                if (failure->isEmpty())
                    *failure = dialog->failure.isEmpty() ? QStringLiteral("the run did not return") : dialog->failure;
                dialog->failure = *failure;
            }
            if (ended)
                ended(ran ? QString() : *failure);
        });
    return true;
}
