// Scanning of algorithm folders, loading of plug-in libraries and creation of
// algorithms by id.
#include "algorithm/AlgorithmLoader.h"

#include "algorithm/Algorithm.h"
#include "platform/DynamicLibrary.h"
#include "platform/LibraryFolder.h"
#include "platform/PluginExport.h"

#include <QCoreApplication>
#include <QFile>

#include <exception>
#include <iostream>
#include <optional>

namespace {

std::ostream* progressStream = &std::cout;
std::ostream* problemStream = &std::cerr;

std::string narrowPath(const QString& path)
{
    // QFile's own encoding gives the 8-bit form that Qt uses for file names, so a folder with
    // non-ASCII letters keeps its name on the way to boost and the library loader.
    return QFile::encodeName(path).toStdString();
}

// What the exception being handled says of itself. Call only inside a catch
// block.
std::string currentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

// Calls the export `name`; none, after the text of what it threw on the
// progress stream and an UnusedLibrary, when it throws.
template <typename Result, typename Export>
std::optional<Result> guardedExport(Export call, const char* name, const std::string& path,
                                    std::vector<AlgorithmLoader::UnusedLibrary>& unused)
{
    try {
        return call();
    } catch (...) {
        const std::string text = currentExceptionText();
        *progressStream << text << std::endl;
        unused.push_back({path, std::string(name) + " threw: " + text});
        return std::nullopt;
    }
}

} // namespace

AlgorithmLoader::LogStreams::LogStreams(std::ostream& progress, std::ostream& problems)
    : savedProgress(progressStream)
    , savedProblems(problemStream)
{
    progressStream = &progress;
    problemStream = &problems;
}

AlgorithmLoader::LogStreams::~LogStreams()
{
    progressStream = savedProgress;
    problemStream = savedProblems;
}

AlgorithmLoader::AlgorithmLoader(QStringList folders)
{
    for (const QString& folder : folders)
        loadFolder(narrowPath(folder));
}

AlgorithmLoader& AlgorithmLoader::instance()
{
    // The path is read once, on the first call, and applicationDirPath needs the application
    // object, so that call must come after it is constructed.
    static AlgorithmLoader loader(QStringList{QCoreApplication::applicationDirPath() + "/algorithms"});
    return loader;
}

void AlgorithmLoader::loadFolder(std::string folder)
{
    try {
        *progressStream << "Loading algorithms at: " << folder << std::endl;
        const platform::LibraryFolderScan scan = platform::scanLibraryFolder(folder);
        for (const platform::LibraryEntry& entry : scan.entries) {
            if (entry.problem.empty()) {
                addLibrary(entry.path);
                continue;
            }
            *problemStream << entry.path << ": " << entry.problem << std::endl;
            unusedLibraries.push_back({entry.path, entry.problem, true});
        }
        if (scan.folderProblem)
            *progressStream << *scan.folderProblem << std::endl;
    } catch (const std::exception& failure) {
        // Only running out of memory is left to end a scan early.
        *progressStream << failure.what() << std::endl;
    }
}

void AlgorithmLoader::addLibrary(std::string path)
{
    *progressStream << "Adding algorithm library at: " << path << std::endl;
    const platform::LibraryHandle library = platform::loadLibrary(path);
    if (library == 0) {
        *problemStream << std::endl;
        unusedLibraries.push_back({path, "cannot be loaded: " + platform::lastLibraryError()});
        return;
    }
    const auto version = platform::findFunction<PluginVersionFunction>(library, "version");
    if (!version) {
        unusedLibraries.push_back({path, "has no version export"});
        return;
    }
    const std::optional<int> loadedVersion = guardedExport<int>(version, "version", path, unusedLibraries);
    if (!loadedVersion)
        return;
    if (*loadedVersion != kPluginVersion) {
        *problemStream << "Version mismatch, loaded version is: " << static_cast<unsigned int>(*loadedVersion)
                       << " vs. current version: " << kPluginVersion << std::endl;
    }
    const auto getPlugin = platform::findFunction<GetAlgorithmPluginFunction>(library, "tarvo_algorithm_get_plugin");
    if (!getPlugin) {
        unusedLibraries.push_back({path, "has no tarvo_algorithm_get_plugin export"});
        return;
    }
    std::optional<AlgorithmPlugin> plugin =
        guardedExport<AlgorithmPlugin>(getPlugin, "tarvo_algorithm_get_plugin", path, unusedLibraries);
    if (!plugin)
        return;
    plugin->handle = library;
    const QString id = plugin->descriptor.id;
    plugins[id] = std::move(*plugin);
}

QString AlgorithmLoader::create(QString id, PrintViewScene* scene, const QList<AlgorithmParameter>& parameters,
                                std::shared_ptr<Algorithm>& out)
{
    const AlgorithmPlugin* plugin = find(id);
    if (!plugin)
        return notLoadedText(id);
    // Without a destroy callback nothing could free what create makes.
    Algorithm* algorithm = plugin->create && plugin->destroy ? plugin->create(scene, parameters) : nullptr;
    if (!algorithm)
        return "Could not create algorithm: " + id;
    out = std::shared_ptr<Algorithm>(algorithm, plugin->destroy);
    return QString();
}

const AlgorithmPlugin* AlgorithmLoader::find(const QString& id) const
{
    const auto found = plugins.find(id);
    return found == plugins.end() ? nullptr : &found->second;
}

QString AlgorithmLoader::notLoadedText(const QString& id)
{
    return "Could not load algorithm: " + id;
}
