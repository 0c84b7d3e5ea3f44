// Scanning of algorithm folders, loading of plug-in libraries and creation of
// algorithms by id.
#include "algorithm/AlgorithmLoader.h"

#include "algorithm/Algorithm.h"
#include "platform/DynamicLibrary.h"
#include "platform/PluginExport.h"

#include <QCoreApplication>
#include <QFile>

#include <boost/filesystem.hpp>

#include <exception>
#include <iostream>

namespace fs = boost::filesystem;

namespace {

std::string narrowPath(const QString& path)
{
    // QFile's own encoding gives the 8-bit form that Qt uses for file names, so a folder with
    // non-ASCII letters keeps its name on the way to boost and the library loader.
    return QFile::encodeName(path).toStdString();
}

} // namespace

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
        std::cout << "Loading algorithms at: " << folder << std::endl;
        boost::system::error_code error;
        // With the error_code overload a missing folder returns below instead of throwing into the
        // catch.
        const fs::file_status status = fs::status(folder, error);
        if (error || !fs::exists(status))
            return;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            // status() follows symbolic links: a link to a directory is skipped, a link to a
            // library goes on.
            if (fs::is_directory(entry.status()))
                continue;
            // extension() is only the last suffix with its dot, so "libpack.so.1" yields ".1" and
            // is passed over.
            if (entry.path().extension().string() == platform::sharedLibrarySuffix())
                addLibrary(entry.path().string());
        }
    } catch (const std::exception& failure) {
        // The try surrounds the whole loop, so entries after the failing one are not loaded, while
        // plug-ins already registered stay.
        std::cout << failure.what() << std::endl;
    }
}

void AlgorithmLoader::addLibrary(std::string path)
{
    std::cout << "Adding algorithm library at: " << path << std::endl;
    const platform::LibraryHandle library = platform::loadLibrary(path);
    if (library == 0) {
        std::cerr << std::endl;
        return;
    }
    const auto version = platform::findFunction<PluginVersionFunction>(library, "version");
    if (!version)
        return;
    const int loadedVersion = version();
    if (loadedVersion != kPluginVersion) {
        // The cast prints a negative version as a large number, -1 as 4294967295.
        std::cerr << "Version mismatch, loaded version is: " << static_cast<unsigned int>(loadedVersion)
                  << " vs. current version: " << kPluginVersion << std::endl;
    }
    const auto getPlugin = platform::findFunction<GetAlgorithmPluginFunction>(library, "tarvo_algorithm_get_plugin");
    if (!getPlugin)
        return;
    AlgorithmPlugin plugin = getPlugin();
    plugin.handle = library;
    const QString id = plugin.descriptor.id;
    plugins[id] = std::move(plugin);
}

QString AlgorithmLoader::create(QString id, PrintViewScene* scene, const QList<AlgorithmParameter>& parameters,
                                std::shared_ptr<Algorithm>& out)
{
    // find, unlike operator[], adds no empty record for an unknown id.
    const auto found = plugins.find(id);
    if (found == plugins.end())
        return "Could not load algorithm: " + id;
    const AlgorithmPlugin& plugin = found->second;
    // Without a destroy callback nothing could free what create makes.
    Algorithm* algorithm = plugin.create && plugin.destroy ? plugin.create(scene, parameters) : nullptr;
    if (!algorithm)
        return "Could not create algorithm: " + id;
    // The pointer keeps its own copy of the destroy callback, so replacing the record later does
    // not change how this algorithm is freed.
    out = std::shared_ptr<Algorithm>(algorithm, plugin.destroy);
    return QString();
}
