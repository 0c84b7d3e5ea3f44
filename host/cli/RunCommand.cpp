// Placing a design, selecting items and running one algorithm on them.
#include "RunCommand.h"

#include "CommandLine.h"
#include "DesignPlacement.h"
#include "LayoutOutputs.h"
#include "PackingSummary.h"
#include "ParameterValues.h"
#include "PrintableText.h"

#include "algorithm/Algorithm.h"
#include "algorithm/AutomaticPacking.h"
#include "items/LayoutItem.h"

#include <QCoreApplication>

namespace host {
namespace {

// The top-level items named by `ids` ("ID,..."), or all of them without ids;
// none after one line on `errors` for an id that is no top-level item.
std::optional<QList<LayoutItem*>> itemsToSelect(const DesignPlacement& placement, const std::optional<QString>& ids,
                                                std::ostream& errors)
{
    const QList<LayoutItem*> topLevel = placement.topLevelItems();
    if (!ids)
        return topLevel;
    QList<LayoutItem*> chosen;
    // Entries keep the order given and lose spaces and repeats: "5, 3,5" gives items 5 and 3. An
    // empty entry, as in "5,,3", is no number and is refused.
    for (const QString& text : ids->split(QLatin1Char(','))) {
        bool ok = false;
        const int id = text.trimmed().toInt(&ok);
        // `ok` is part of the test because toInt() returns 0 on failure; without it "abc" would
        // match an item with id 0.
        const auto found = std::find_if(topLevel.begin(), topLevel.end(),
                                        [&](const LayoutItem* item) { return ok && item->id == id; });
        if (found == topLevel.end()) {
            errors << "--select " << printableExcerpt(ids->toStdString()) << ": "
                   << printableExcerpt(text.toStdString()) << " is not the id of a top-level item\n";
            return std::nullopt;
        }
        if (!chosen.contains(*found))
            chosen.append(*found);
    }
    return chosen;
}

// The parameter of the packing algorithm that names the item to pack into
// (-1: the bed).
const char* const kBinIdParameter = "BinId";

// False, after one line on `errors`, when the packing algorithm's bin is an
// id that no item of the placed design has; a packer given one would pack
// nothing and say nothing.
bool binIsAnItem(const DesignPlacement& placement, const QList<AlgorithmParameter>& parameters, std::ostream& errors)
{
    const auto bin = std::find_if(parameters.begin(), parameters.end(), [](const AlgorithmParameter& parameter) {
        return parameter.name == kBinIdParameter;
    });
    if (bin == parameters.end())
        return true;
    const int id = bin->value.toInt();
    if (id == -1 || placement.hostScene.scene.itemById(id) != nullptr)
        return true;
    errors << "--param " << kBinIdParameter << '=' << id << ": " << id << " is not the id of an item of the design\n";
    return false;
}

} // namespace

int runRunCommand(const QStringList& arguments, const HostPlugins& plugins, std::ostream& out, std::ostream& errors)
{
    CommandLine commandLine(kRunSynopsis);
    QCommandLineParser& parser = commandLine.parser;
    const QCommandLineOption select(QStringLiteral("select"),
                                    QStringLiteral("Select the top-level items with these ids (default: all)."),
                                    QStringLiteral("ID,..."));
    const QCommandLineOption param(QStringLiteral("param"),
                                   QStringLiteral("Set a parameter of the algorithm; may be given more than once."),
                                   QStringLiteral("NAME=VALUE"));
    parser.addOptions({select, param});
    const LayoutOutputs outputs(parser);
    parser.addPositionalArgument(QStringLiteral("ALGORITHM"),
                                 QStringLiteral("Id of the algorithm, e.g. %1.").arg(kPackingAlgorithmId));
    parser.addPositionalArgument(QStringLiteral("DESIGN"), QStringLiteral("Design file (JSON)."));
    if (const std::optional<int> exitCode = commandLine.parse(arguments, 2, out, errors))
        return *exitCode;
    if (parser.positionalArguments().size() < 2)
        return commandLine.refuse("an algorithm id and a design file are needed", errors);
    const QString id = parser.positionalArguments().at(0);

    std::ostream& info = outputs.reportToStandardOutput() ? errors : out;
    const AlgorithmLoader::LogStreams log(info, errors);
    const std::optional<Design> design = loadDesign(parser.positionalArguments().at(1), errors);
    if (!design)
        return 1;
    AlgorithmLoader& loader = plugins.algorithms();
    const AlgorithmPlugin* plugin = loader.find(id);
    if (plugin == nullptr) {
        errors << printableExcerpt(AlgorithmLoader::notLoadedText(id).toStdString()) << '\n';
        return 1;
    }
    QList<AlgorithmParameter> parameters;
    try {
        parameters = parametersWith(plugin->descriptor, parser.values(param));
    } catch (const ParameterError& error) {
        errors << error.what() << '\n';
        return 1;
    }

    DesignPlacement placement(errors);
    placement.place(*design, std::nullopt);
    const std::optional<QList<LayoutItem*>> chosen = itemsToSelect(
        placement, parser.isSet(select) ? std::optional<QString>(parser.value(select)) : std::nullopt, errors);
    if (!chosen)
        return 1;
    if (id == QLatin1String(kPackingAlgorithmId) && !binIsAnItem(placement, parameters, errors))
        return 1;
    std::shared_ptr<Algorithm> algorithm;
    const std::string failure = placement.runOn(loader, id, parameters, *chosen, algorithm);
    if (!failure.empty()) {
        errors << failure << '\n';
        return 1;
    }
    // The packing summary says which parts fit nowhere; any other algorithm
    // that records nothing was given what it cannot work on.
    if (id == QLatin1String(kPackingAlgorithmId)) {
        printPackingSummary(info, placement.hostScene.scene, *chosen, algorithm->children);
    } else if (algorithm->children.isEmpty()) {
        errors << printableExcerpt(id.toStdString()) << " changed nothing: it made no change for the "
               << chosen->size() << (chosen->size() == 1 ? " item" : " items")
               << " it was given (too few, or none it can work on)\n";
        return 1;
    }
    return outputs.write(placement.hostScene.scene, out, errors) ? 0 : 1;
}

} // namespace host
