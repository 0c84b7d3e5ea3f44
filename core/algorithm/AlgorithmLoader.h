// Finds algorithm plug-ins in folders, registers each under the id of its
// description and creates algorithm objects by id. Writes its progress to
// standard output and its problems to standard error.
//
// Loaded libraries are never unloaded, not even when their record is replaced
// or the loader is destroyed, so algorithms handed out keep working.
// Built and used on the GUI thread; nothing is locked.
#pragma once

#include "algorithm/AlgorithmParameter.h"
#include "algorithm/AlgorithmPlugin.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>

class Algorithm;
class PrintViewScene;

class AlgorithmLoader {
public:
    // Scans every folder with loadFolder, in list order.
    explicit AlgorithmLoader(QStringList folders);

    // The core's loader: built on first use (safely when several threads get
    // there first) from the folder "algorithms" under the application
    // directory, which it scans completely then and never again. Lives until
    // the core library is unloaded or the program ends.
    static AlgorithmLoader& instance();

    // Writes "Loading algorithms at: <folder>" and hands every entry of the
    // folder (not recursive) that is no directory and whose extension is
    // exactly ".so" (case included) to addLibrary, in the order the file
    // system lists them. A folder that does not exist is skipped silently;
    // any other file-system failure, or an exception from a plug-in, writes
    // its text to standard output and ends the scan of this folder only.
    void loadFolder(std::string folder);

    // Writes "Adding algorithm library at: <path>", loads the library and
    // registers its algorithm, replacing a record with the same id. A library
    // that does not load writes an empty line to standard error; one without
    // the exports `version` or `tarvo_algorithm_get_plugin` is skipped
    // silently. A version other than 0 is reported on standard error and the
    // library is used anyway.
    void addLibrary(std::string path);

    // Creates the algorithm registered under `id` (exact, case-sensitive) with
    // a copy of `parameters` and puts it into `out`, whose deleter is the
    // plug-in's destroy callback; what `out` held before is released.
    // Returns an empty string on success. Otherwise returns
    // "Could not load algorithm: <id>" (no such id) or
    // "Could not create algorithm: <id>" (the plug-in made nothing), and
    // `out` keeps its old value.
    QString create(QString id, PrintViewScene* scene, const QList<AlgorithmParameter>& parameters,
                   std::shared_ptr<Algorithm>& out);

    // The registered records by algorithm id; each record's handle is the
    // library it came from.
    std::map<QString, AlgorithmPlugin> plugins;
};
