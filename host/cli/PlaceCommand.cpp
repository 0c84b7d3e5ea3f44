// Placing a design, packed on request, and writing the outputs.
#include "PlaceCommand.h"

#include "CommandLine.h"
#include "DesignPlacement.h"
#include "LayoutOutputs.h"
#include "PackingSummary.h"
#include "PrintableText.h"

#include "algorithm/Algorithm.h"
#include "algorithm/AutomaticPacking.h"
#include "commands/CreateCommand.h"

namespace host {
namespace {

// The packing algorithm's descriptor, or none after the loader's text on
// `errors`.
std::optional<AlgorithmDescriptor> packingDescriptor(const AlgorithmLoader& loader, std::ostream& errors)
{
    // The same id serves the lookup and the message, so the text printed for an absent plug-in
    // names the algorithm that was searched for.
    const QString id = QString::fromLatin1(kPackingAlgorithmId);
    const AlgorithmPlugin* plugin = loader.find(id);
    if (plugin == nullptr) {
        errors << printableExcerpt(AlgorithmLoader::notLoadedText(id).toStdString()) << '\n';
        return std::nullopt;
    }
    return plugin->descriptor;
}

// One summary per packing run; false when a shape's packing did not run.
bool reportPacking(const DesignPlacement& placement, std::ostream& out, std::ostream& errors)
{
    // A shape whose packing did not run only clears this flag, and the loop goes on, so with three
    // shapes and the second one failing, shapes 0 and 2 still get their summaries.
    bool allPacked = true;
    for (std::size_t k = 0; k < placement.commands.size(); ++k) {
        const CreateCommand& command = *placement.commands[k];
        // An empty algorithm is how a command shows that its packing did not run; the test also
        // guards the read of its children below.
        if (!command.algorithm) {
            errors << "shapes[" << k << "]: the packing did not run\n";
            allPacked = false;
            continue;
        }
        out << "packed shapes[" << k << "]:\n";
        printPackingSummary(out, placement.hostScene.scene, command.createdItems, command.algorithm->children);
    }
    return allPacked;
}

} // namespace

int runPlaceCommand(const QStringList& arguments, const HostPlugins& plugins, std::ostream& out, std::ostream& errors)
{
    CommandLine commandLine(kPlaceSynopsis);
    QCommandLineParser& parser = commandLine.parser;
    const QCommandLineOption pack(
        QStringLiteral("pack"),
        QStringLiteral("Pack each shape's items with %1 and its default parameters.").arg(kPackingAlgorithmId));
    parser.addOption(pack);
    const LayoutOutputs outputs(parser);
    parser.addPositionalArgument(QStringLiteral("DESIGN"), QStringLiteral("Design file (JSON)."));
    // A value here means the command ends now with that exit code; an empty one means the parsed
    // options may be read.
    if (const std::optional<int> exitCode = commandLine.parse(arguments, 1, out, errors))
        return *exitCode;
    if (parser.positionalArguments().isEmpty())
        return commandLine.refuse("a design file is needed", errors);

    // A report sent to standard output must not be mixed with other text, so the packing summaries
    // and the log then move to the error stream.
    std::ostream& info = outputs.reportToStandardOutput() ? errors : out;
    const AlgorithmLoader::LogStreams log(info, errors);
    const std::optional<Design> design = loadDesign(parser.positionalArguments().front(), errors);
    if (!design)
        return 1;
    // Stays empty without --pack, which place takes as no packing; with it, a missing plug-in ends
    // the command before anything is placed.
    std::optional<AlgorithmDescriptor> packing;
    if (parser.isSet(pack)) {
        packing = packingDescriptor(plugins.algorithms(), errors);
        if (!packing)
            return 1;
    }
    DesignPlacement placement(errors);
    const std::string failure = placement.place(*design, packing);
    if (!failure.empty()) {
        errors << failure << '\n';
        return 1;
    }
    // When a shape was not packed the command stops here, so neither report nor images are
    // written.
    if (packing && !reportPacking(placement, info, errors))
        return 1;
    return outputs.write(placement.hostScene.scene, out, errors) ? 0 : 1;
}

} // namespace host
