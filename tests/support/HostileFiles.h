// Things a test puts in its own temporary folder where a file is expected:
// a symbolic-link loop, a link to nothing, a FIFO, a directory and a
// character device, so that plug-in folders and output paths meet what a
// careless or hostile user may give them. Nothing here touches /dev.
#pragma once

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

namespace testsupport {

struct HostileFile {
    const char* name;
    // Makes the thing at `path`; false when it could not be made.
    bool (*make)(const std::string& path);
};

inline bool makeSymlinkLoop(const std::string& path)
{
    return ::symlink(path.c_str(), path.c_str()) == 0;
}

inline bool makeDanglingLink(const std::string& path)
{
    return ::symlink("/nonexistent/target", path.c_str()) == 0;
}

inline bool makeFifo(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0600) == 0;
}

inline bool makeDirectory(const std::string& path)
{
    return QDir().mkdir(QString::fromStdString(path));
}

// A node of the null device (major 1, minor 3), as /dev/null is: writes are
// taken and dropped. Needs root.
inline bool makeNullDevice(const std::string& path)
{
    return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

// A node of the full device (major 1, minor 7), as /dev/full is: every write
// fails with "no space left". Needs root.
inline bool makeFullDevice(const std::string& path)
{
    return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;
}

// What may stand in a plug-in folder under a library's name without being a
// library, and the reason both plug-in loaders give for passing it over
// (platform::scanLibraryFolder).
struct HostileLibraryEntry {
    HostileFile file;
    const char* problem;
};

inline const HostileLibraryEntry kHostileLibraryEntries[] = {
    {{"symlinkLoop", makeSymlinkLoop}, "Too many levels of symbolic links"},
    {{"fifo", makeFifo}, "not a regular file (a FIFO)"},
    {{"directory", makeDirectory}, "not a regular file (a directory)"},
    {{"danglingLink", makeDanglingLink}, "No such file or directory"},
};

inline std::string hostileEntryName(const ::testing::TestParamInfo<HostileLibraryEntry>& info)
{
    return info.param.file.name;
}

inline bool runsAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace testsupport
