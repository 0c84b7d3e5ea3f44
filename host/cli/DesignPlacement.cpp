// Placing a design and running algorithms in the host's scene.
#include "DesignPlacement.h"

#include "DesignFile.h"
#include "LayoutReport.h"
#include "PrintableText.h"

#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmRun.h"
#include "commands/CreateCommand.h"
#include "items/InformationMessage.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"
#include "tasks/ProgressDialog.h"

#include <QEventLoop>
#include <QProgressBar>

#include <algorithm>

namespace host {

std::optional<std::vector<PrintShape>> loadDesign(const QString& path, std::ostream& errors)
{
    try {
        return readDesignFile(path);
    } catch (const DesignFileError& error) {
        errors << printableExcerpt(path.toStdString()) << ": " << error.what() << '\n';
        return std::nullopt;
    }
}

DesignPlacement::DesignPlacement(std::ostream& messages)
{
    setInformationMessageSink([&messages](QWidget*, const QString& title, const QString& text) {
        messages << printableExcerpt(title.toStdString()) << ": " << printableText(text.toStdString()) << '\n';
    });
    QObject::connect(hostScene.scene.progressDialog->progressBar, &QProgressBar::valueChanged, &hostScene.window,
                     [&messages](int percent) { messages << "progress: " << percent << "%\n"; });
}

DesignPlacement::~DesignPlacement()
{
    setInformationMessageSink(InformationMessageSink());
}

std::string DesignPlacement::place(const std::vector<PrintShape>& shapes,
                                   const std::optional<AlgorithmDescriptor>& packing)
{
    for (const PrintShape& shape : shapes) {
        auto command = packing ? std::make_shared<CreateCommand>(&hostScene.scene, shape, true, true, *packing)
                               : std::make_shared<CreateCommand>(&hostScene.scene, shape, true);
        commands.push_back(command);
        hostScene.commandProcessor.execute(command, true);
        waitForRun();
        const QString failure = hostScene.scene.progressDialog->failure;
        if (!failure.isEmpty())
            return "shapes[" + std::to_string(commands.size() - 1)
                + "]: the packing run failed: " + printableExcerpt(failure.toStdString());
    }
    return std::string();
}

bool DesignPlacement::placeUnpacked(const QString& path, std::ostream& errors)
{
    const std::optional<std::vector<PrintShape>> shapes = loadDesign(path, errors);
    if (!shapes)
        return false;
    const std::string failure = place(*shapes, std::nullopt);
    if (failure.empty())
        return true;
    errors << failure << '\n';
    return false;
}

QList<LayoutItem*> DesignPlacement::topLevelItems() const
{
    QList<LayoutItem*> items;
    for (const auto& entry : hostScene.scene.jobs)
        items += host::topLevelItems(*entry.second);
    std::sort(items.begin(), items.end(), [](const LayoutItem* a, const LayoutItem* b) { return a->id < b->id; });
    return items;
}

std::string DesignPlacement::run(const std::shared_ptr<Algorithm>& algorithm, const QString& title)
{
    const auto failure = std::make_shared<QString>();
    const bool started = runAlgorithmBehindProgressDialog(
        algorithm, title, [this, algorithm] { hostScene.commandProcessor.execute(algorithm, true); },
        [failure](const QString& text) { *failure = text; });
    if (!started)
        return "the scene has no progress dialog to run in";
    waitForRun();
    return printableExcerpt(failure->toStdString());
}

void DesignPlacement::waitForRun()
{
    ProgressDialog* dialog = hostScene.scene.progressDialog;
    if (!dialog->isVisible())
        return;
    // Queued, so the dialog's own completion (connected first) has run when
    // the loop ends.
    QEventLoop loop;
    QObject::connect(&dialog->watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    loop.exec();
}

} // namespace host
