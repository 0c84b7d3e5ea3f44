// Paths of the stand-in plug-ins that the host's tests build (one module per
// fault, see plugins/), folders of them, the plug-ins a command is given, and
// a command's captured run.
#pragma once

#include "HostCommands.h"

#include "algorithm/AlgorithmLoader.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace hosttest {

// The module built from plugins/ under the target `name`, e.g. "NullCreateDriver".
inline std::string testModule(const std::string& name)
{
    return std::string(HOST_TEST_MODULE_DIR) + "/lib" + name + ".so";
}

// A temporary folder holding copies of the stand-in modules named, each as
// lib<name>.so, and whatever a test adds to it.
class PluginFolder {
public:
    explicit PluginFolder(const std::vector<std::string>& modules = {})
    {
        for (const std::string& module : modules)
            add(testModule(module), "lib" + module + ".so");
    }
    // Copies the library at `source` into the folder as `name`.
    void add(const std::string& source, const std::string& name) const
    {
        EXPECT_TRUE(QFile::copy(QString::fromStdString(source), QString::fromStdString(entry(name)))) << source;
    }
    std::string path() const { return folder.path().toStdString(); }
    std::string file(const std::string& module) const { return entry("lib" + module + ".so"); }
    std::string entry(const std::string& name) const { return path() + "/" + name; }

private:
    QTemporaryDir folder;
};

// Plug-ins from folders of a test's own: a loader of its own for
// `algorithmFolder`, built on first use as the core's instance is.
inline host::HostPlugins pluginsIn(const std::string& algorithmFolder, const std::string& driverFolder)
{
    auto loader = std::make_shared<std::optional<AlgorithmLoader>>();
    host::HostPlugins plugins;
    plugins.algorithms = [loader, algorithmFolder]() -> AlgorithmLoader& {
        if (!*loader)
            loader->emplace(QStringList{QString::fromStdString(algorithmFolder)});
        return **loader;
    };
    plugins.driverFolder = driverFolder;
    return plugins;
}

// The plug-ins the program would use: the core's loader, which scans the
// algorithms folder beside the test program (HOST_TEST_ALGORITHM_DIR), and
// `driverFolder`.
inline host::HostPlugins corePlugins(const std::string& driverFolder = std::string())
{
    host::HostPlugins plugins;
    plugins.algorithms = []() -> AlgorithmLoader& { return AlgorithmLoader::instance(); };
    plugins.driverFolder = driverFolder;
    return plugins;
}

// How often `part` stands in `text`.
inline int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

struct CommandRun {
    int exitCode;
    std::string out;
    std::string errors;
};

// Runs one command function with captured output.
inline CommandRun runCommand(host::HostCommandFunction command, const QStringList& arguments,
                             const host::HostPlugins& plugins = corePlugins())
{
    std::ostringstream out;
    std::ostringstream errors;
    const int exitCode = command(arguments, plugins, out, errors);
    return {exitCode, out.str(), errors.str()};
}

} // namespace hosttest
