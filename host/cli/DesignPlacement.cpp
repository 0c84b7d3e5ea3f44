// Placing a design and running algorithms in the host's scene.
#include "DesignPlacement.h"

#include "DesignFile.h"
#include "LayoutReport.h"
#include "PrintableText.h"

#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmLoader.h"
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

namespace {

// The property of a mapping as a sentence names it.
std::string propertyText(const PrintProperty& property)
{
    switch (property.kind) {
    case PrintProperty::Color:
        return "the colour " + property.color.name().toStdString();
    case PrintProperty::Width:
        return "the pen width " + QString::number(double(property.width)).toStdString();
    default:
        return "the id " + std::to_string(property.id);
    }
}

// Whether a group of the scene carries `property`: the scene counts the
// colours and pen widths of leaves only, yet a group's colour or width
// mapping gives its members their settings.
bool aGroupCarries(QGraphicsScene& scene, const PrintProperty& property)
{
    if (property.kind != PrintProperty::Color && property.kind != PrintProperty::Width)
        return false;
    const QList<QGraphicsItem*> items = scene.items();
    return std::any_of(items.begin(), items.end(), [&](const QGraphicsItem* item) {
        if (item->type() != LayoutItem::Type)
            return false;
        const auto* layoutItem = static_cast<const LayoutItem*>(item);
        return layoutItem->isGroup && PrintProperty::matches(property, layoutItem->shape, layoutItem->id, false);
    });
}

const LaserProfile& profileNamed(const Design& design, const QString& name)
{
    return *std::find_if(design.profiles.begin(), design.profiles.end(),
                         [&name](const LaserProfile& profile) { return profile.name == name; });
}

} // namespace

std::optional<Design> loadDesign(const QString& path, std::ostream& errors)
{
    try {
        return readDesignFile(path);
    } catch (const DesignFileError& error) {
        errors << printableExcerpt(path.toStdString()) << ": " << error.what() << '\n';
        return std::nullopt;
    }
}

DesignPlacement::DesignPlacement(std::ostream& messages, RunProgress progress)
    : messages(messages)
{
    setInformationMessageSink([&messages](QWidget*, const QString& title, const QString& text) {
        messages << printableExcerpt(title.toStdString()) << ": " << printableText(text.toStdString()) << '\n';
    });
    if (!progress)
        progress = [&messages](int percent) { messages << "progress: " << percent << "%\n"; };
    QObject::connect(hostScene.scene.progressDialog->progressBar, &QProgressBar::valueChanged, &hostScene.window,
                     std::move(progress));
}

DesignPlacement::~DesignPlacement()
{
    // Without this the sink would keep a reference to a stream that may be gone by the next
    // message.
    setInformationMessageSink(InformationMessageSink());
}

std::string DesignPlacement::place(const Design& design, const std::optional<AlgorithmDescriptor>& packing)
{
    for (const PrintShape& shape : design.shapes) {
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
    addProfilesAndMappings(design);
    return std::string();
}

void DesignPlacement::addProfilesAndMappings(const Design& design)
{
    for (const LaserProfile& profile : design.profiles)
        hostScene.profileModel.appendProfile(profile);
    for (std::size_t k = 0; k < design.mappings.size(); ++k) {
        const DesignMapping& mapping = design.mappings[k];
        const int before = hostScene.mappingModel.rowCount();
        // The design's mapping holds the use of a property that only groups
        // carry, as a user's choice of a colour in the editor would.
        if (hostScene.propertyModel.findProperty(mapping.property) < 0 &&
            aGroupCarries(hostScene.scene, mapping.property))
            hostScene.settingsHub.registerPropertyUse(mapping.property);
        hostScene.settingsHub.mapPropertyToProfile(mapping.property, profileNamed(design, mapping.profile));
        if (hostScene.mappingModel.rowCount() == before)
            messages << "mappings[" << k << "]: no item has " << propertyText(mapping.property)
                     << ", so the mapping applies to nothing\n";
    }
}

bool DesignPlacement::placeUnpacked(const QString& path, std::ostream& errors)
{
    const std::optional<Design> design = loadDesign(path, errors);
    if (!design)
        return false;
    const std::string failure = place(*design, std::nullopt);
    if (failure.empty())
        return true;
    errors << failure << '\n';
    return false;
}

QList<LayoutItem*> DesignPlacement::topLevelItems() const
{
    QList<LayoutItem*> items;
    for (const PrintJob* job : jobsById(hostScene.scene))
        items += host::topLevelItems(*job);
    std::sort(items.begin(), items.end(), [](const LayoutItem* a, const LayoutItem* b) { return a->id < b->id; });
    return items;
}

std::string DesignPlacement::runOn(AlgorithmLoader& loader, const QString& id,
                                   const QList<AlgorithmParameter>& parameters, const QList<LayoutItem*>& items,
                                   std::shared_ptr<Algorithm>& algorithm)
{
    hostScene.scene.clearSelection();
    hostScene.scene.selectItems(items);
    const QString created = loader.create(id, &hostScene.scene, parameters, algorithm);
    if (!created.isEmpty())
        return printableExcerpt(created.toStdString());
    const std::string failure = run(algorithm, loader.find(id)->descriptor.title);
    if (!failure.empty())
        return "the run of " + printableExcerpt(id.toStdString()) + " failed: " + failure;
    return std::string();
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
