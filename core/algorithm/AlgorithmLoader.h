// Finds algorithm plug-ins in folders, registers each under the id of its
// description and creates algorithm objects by id.
//
// Log: every loader writes its progress ("Loading algorithms at: ",
// "Adding algorithm library at: ", the texts of failures during a scan) to a
// progress stream and its problems (a library that does not load, a version
// mismatch, an entry that is no library) to a problem stream: standard output
// and standard error, unless a host chooses other streams with a LogStreams
// object. The core's instance scans its folder when it is first used, so a
// host that keeps standard output for itself (a report written there)
// chooses the streams before that first use.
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
#include <ostream>
#include <string>
#include <vector>

class Algorithm;
class PrintViewScene;

class AlgorithmLoader {
public:
    // While an object of this class lives, every loader writes its progress
    // to `progress` and its problems to `problems`; afterwards, to the
    // streams chosen before (standard output and standard error at first).
    // Both streams must outlive the object. Objects nest; make and destroy
    // them on the GUI thread.
    class LogStreams {
    public:
        LogStreams(std::ostream& progress, std::ostream& problems);
        ~LogStreams();
        LogStreams(const LogStreams&) = delete;
        LogStreams& operator=(const LogStreams&) = delete;

    private:
        std::ostream* savedProgress;
        std::ostream* savedProblems;
    };

    // A file of a scanned folder that registered no algorithm.
    struct UnusedLibrary {
        std::string path;
        // "cannot be loaded: <the platform's text>", "has no version export",
        // "has no tarvo_algorithm_get_plugin export", "<export> threw:
        // <what>", or why a file named like a library is none ("not a
        // regular file (a FIFO)", "Too many levels of symbolic links").
        std::string reason;
        // Whether the problem stream already holds the line "<path>: <reason>".
        bool logged = false;
    };

    // Scans every folder with loadFolder, in list order.
    explicit AlgorithmLoader(QStringList folders);

    // The core's loader: built on first use (safely when several threads get
    // there first) from the folder "algorithms" under the application
    // directory, which it scans completely then and never again. Lives until
    // the core library is unloaded or the program ends.
    static AlgorithmLoader& instance();

    // Writes "Loading algorithms at: <folder>" and hands every entry of the
    // folder (not recursive) whose extension is exactly ".so" (case
    // included) and that is a regular file (links followed) to addLibrary,
    // in the order the file system lists them. Any other entry of that name
    // is one line "<entry>: <reason>" on the problem stream and an
    // UnusedLibrary; the scan goes on with the next entry. A folder that does
    // not exist is skipped silently; one that cannot be listed (it is a
    // file, it is unreadable) writes "<folder>: <reason>" to the progress
    // stream and ends the scan of this folder only.
    void loadFolder(std::string folder);

    // Writes "Adding algorithm library at: <path>", loads the library and
    // registers its algorithm, replacing a record with the same id. A library
    // that does not load writes an empty line to the problem stream; one
    // without the exports `version` or `tarvo_algorithm_get_plugin` is
    // skipped silently. A version other than 0 is reported on the problem
    // stream and the library is used anyway. An export that throws writes
    // the text of what it threw to the progress stream and registers
    // nothing; what it threw does not leave this function. Every library
    // that registers nothing becomes an UnusedLibrary.
    void addLibrary(std::string path);

    // Creates the algorithm registered under `id` (exact, case-sensitive) with
    // a copy of `parameters` and puts it into `out`, whose deleter is the
    // plug-in's destroy callback; what `out` held before is released.
    // Returns an empty string on success. Otherwise returns
    // notLoadedText(id) (no such id) or "Could not create algorithm: <id>"
    // (the plug-in made nothing), and `out` keeps its old value.
    QString create(QString id, PrintViewScene* scene, const QList<AlgorithmParameter>& parameters,
                   std::shared_ptr<Algorithm>& out);

    // The record registered under `id` (exact, case-sensitive), or null.
    const AlgorithmPlugin* find(const QString& id) const;

    // "Could not load algorithm: <id>", create's text for an id that no
    // library registered.
    static QString notLoadedText(const QString& id);

    // The registered records by algorithm id; each record's handle is the
    // library it came from.
    std::map<QString, AlgorithmPlugin> plugins;

    // The files named like libraries that registered nothing, in scan order.
    std::vector<UnusedLibrary> unusedLibraries;
};
