// The algorithm loader on real folders of test plug-ins: which files it
// takes, its output lines and the streams they go to, version mismatches,
// ids shared by two libraries, entries that are no libraries, failures during
// a scan, and creating algorithms by id.
#include "algorithm/AlgorithmLoader.h"

#include "HostileFiles.h"
#include "algorithm/Algorithm.h"
#include "algorithm/LoaderProbePlugin.h"
#include "platform/DynamicLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

// Each loader test copies prebuilt probe libraries into a temporary folder, builds an
// AlgorithmLoader there, and compares the captured output and the loader's plugins and
// unusedLibraries with what the folder should give. LoaderFolder supplies the folder, copy and
// expected-line helpers. LoaderCreate builds on it with a loader that is already filled and with
// pointers to counters inside the probe library, which show when algorithms are created and
// destroyed. The last test leaves the folders aside and looks at the shared instance.
struct Output {
    std::string out;
    std::string err;
};

// Runs `action` and returns what it wrote to standard output and error.
template <typename Action>
Output captured(Action action)
{
    // GoogleTest allows one capturer per stream at a time, so calls of captured must not be
    // nested. Reading the captured text below also ends the capture.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    action();
    Output output;
    output.out = testing::internal::GetCapturedStdout();
    output.err = testing::internal::GetCapturedStderr();
    return output;
}

class LoaderFolder : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with a temporary
    // folder that could not be made.
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // A folder below the temporary root, made on first use.
    QString folder(const QString& name)
    {
        const QString path = root.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    // Copies a library into a folder under another name; returns the path.
    static std::string place(const char* library, const QString& folder, const QString& name)
    {
        const QString target = folder + "/" + name;
        // QFile::copy does not overwrite, so using the same name twice in one folder fails here.
        // The check is not a fatal one because ASSERT macros need a function returning void.
        EXPECT_TRUE(QFile::copy(library, target)) << target.toStdString();
        return target.toStdString();
    }

    static std::string loadingLine(const QString& folder) { return "Loading algorithms at: " + folder.toStdString() + "\n"; }
    static std::string addingLine(const std::string& path) { return "Adding algorithm library at: " + path + "\n"; }

    static int* counter(const std::string& libraryPath, const char* name)
    {
        // Loading a path that is already loaded gives the loader's own handle again, so the
        // counter returned is the one its algorithms change. The pointer leads into the library
        // and is valid only while that stays loaded.
        const platform::LibraryHandle library = platform::loadLibrary(libraryPath);
        EXPECT_NE(library, 0u) << platform::lastLibraryError();
        return platform::findFunction<ProbeCounterFunction>(library, name)();
    }

    QTemporaryDir root;
};

TEST_F(LoaderFolder, TakesOnlyFilesWithTheExactSuffix)
{
    const QString dir = folder("plugins");
    const std::string a = place(LOADER_PROBE_FIRST_PATH, dir, "a.so");
    // The entries from here on each miss in a different way: the suffix in capitals, the suffix
    // not at the end, and a directory that carries it.
    place(LOADER_PROBE_SECOND_PATH, dir, "b.SO");
    place(LOADER_PROBE_SECOND_PATH, dir, "c.so.txt");
    // The library inside the directory shows that the scan does not descend into subfolders.
    place(LOADER_PROBE_SECOND_PATH, folder("plugins/d.so"), "e.so");

    std::unique_ptr<AlgorithmLoader> loader;
    const Output output = captured([&] { loader = std::make_unique<AlgorithmLoader>(QStringList{dir}); });

    EXPECT_EQ(output.out, loadingLine(dir) + addingLine(a));
    // Only the directory is reported; the two files with other suffixes are passed over without a
    // line.
    EXPECT_EQ(output.err, (dir + "/d.so: not a regular file (a directory)\n").toStdString());
    ASSERT_EQ(loader->plugins.size(), 1u);
    const AlgorithmPlugin& plugin = loader->plugins.at("ProbeAlgorithm");
    EXPECT_EQ(plugin.descriptor.title, "First probe");
    EXPECT_EQ(plugin.handle, platform::loadLibrary(a));
}

TEST_F(LoaderFolder, MissingFolderWritesOnlyTheLoadingLine)
{
    // The path is built directly because folder() would create the directory.
    const QString missing = root.filePath("nowhere");
    std::unique_ptr<AlgorithmLoader> loader;
    const Output output = captured([&] { loader = std::make_unique<AlgorithmLoader>(QStringList{missing}); });
    EXPECT_EQ(output.out, loadingLine(missing));
    EXPECT_EQ(output.err, "");
    EXPECT_TRUE(loader->plugins.empty());
}

// One row: the test name, the path of the library to copy, the id it registers, and its version as
// the loader prints it.
struct MismatchCase {
    const char* name;
    const char* library;
    const char* id;
    const char* printed;
};

class VersionMismatch : public LoaderFolder, public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(VersionMismatch, IsReportedAndTheLibraryStillUsed)
{
    const MismatchCase& row = GetParam();
    const QString dir = folder("plugins");
    place(row.library, dir, "probe.so");
    std::unique_ptr<AlgorithmLoader> loader;
    const Output output = captured([&] { loader = std::make_unique<AlgorithmLoader>(QStringList{dir}); });
    // The whole error stream is compared, so the mismatch must be the single line written there.
    EXPECT_EQ(output.err, std::string("Version mismatch, loaded version is: ") + row.printed + " vs. current version: 0\n");

    std::shared_ptr<Algorithm> algorithm;
    // A mismatch is just a warning: the library stays registered and can still create its
    // algorithm.
    EXPECT_EQ(loader->create(row.id, nullptr, {}, algorithm), "");
    EXPECT_NE(algorithm, nullptr);
}

// As an unsigned 32-bit number, minus one is 4294967295 (2^32 - 1), so the second row also fails
// if the version is printed as signed. The row names are words because GoogleTest accepts only
// letters, digits and underscores in test names.
INSTANTIATE_TEST_SUITE_P(Loader, VersionMismatch,
                         ::testing::Values(MismatchCase{"one", LOADER_PROBE_VERSION_ONE_PATH, "VersionOne", "1"},
                                           MismatchCase{"minusOne", LOADER_PROBE_VERSION_MAX_PATH, "VersionMax",
                                                        "4294967295"}),
                         [](const ::testing::TestParamInfo<MismatchCase>& info) { return info.param.name; });

TEST_F(LoaderFolder, LaterLibraryWithTheSameIdWins)
{
    // Both copies have the same file name but lie in different folders, so only the id they share
    // makes them collide. The folders are scanned in the order of the list.
    const std::string first = place(LOADER_PROBE_FIRST_PATH, folder("one"), "probe.so");
    const std::string second = place(LOADER_PROBE_SECOND_PATH, folder("two"), "probe.so");
    std::unique_ptr<AlgorithmLoader> loader;
    const Output output =
        captured([&] { loader = std::make_unique<AlgorithmLoader>(QStringList{folder("one"), folder("two")}); });
    EXPECT_EQ(output.out, loadingLine(folder("one")) + addingLine(first) + loadingLine(folder("two")) + addingLine(second));

    ASSERT_EQ(loader->plugins.size(), 1u);
    EXPECT_EQ(loader->plugins.at("ProbeAlgorithm").descriptor.title, "Second probe");
    std::shared_ptr<Algorithm> algorithm;
    ASSERT_EQ(loader->create("ProbeAlgorithm", nullptr, {}, algorithm), "");
    // Each copy has its own counter, so 1 here and 0 in the first library show which of them built
    // the algorithm, beyond what the title says.
    EXPECT_EQ(*counter(second, "probe_created"), 1);
    EXPECT_EQ(*counter(first, "probe_created"), 0);
    EXPECT_NE(platform::findSymbol(platform::loadLibrary(first), "version"), nullptr)
        << "the replaced library stays loaded";
}

// What a folder may hold under a library's name besides a library. None is
// opened (a FIFO would block the open for ever), each is one line naming it,
// and the library beside it is still loaded.
class HostileEntries : public LoaderFolder,
                       public ::testing::WithParamInterface<testsupport::HostileLibraryEntry> {};

TEST_P(HostileEntries, AreOneLineEachAndTheLibraryBesideThemLoads)
{
    const testsupport::HostileLibraryEntry& row = GetParam();
    const QString dir = folder("plugins");
    const std::string good = place(LOADER_PROBE_FIRST_PATH, dir, "good.so");
    const std::string hostile = (dir + "/hostile.so").toStdString();
    // Fatal, because without the entry the checks below would judge a folder holding only the good
    // library.
    ASSERT_TRUE(row.file.make(hostile)) << hostile;
    std::unique_ptr<AlgorithmLoader> loader;
    const Output output = captured([&] { loader = std::make_unique<AlgorithmLoader>(QStringList{dir}); });

    EXPECT_EQ(output.err, hostile + ": " + row.problem + "\n");
    // The refused entry has no "Adding" line: it is turned away before the loader announces it.
    EXPECT_EQ(output.out, loadingLine(dir) + addingLine(good));
    EXPECT_EQ(loader->plugins.count("ProbeAlgorithm"), 1u);
    ASSERT_EQ(loader->unusedLibraries.size(), 1u);
    EXPECT_EQ(loader->unusedLibraries[0].path, hostile);
    EXPECT_EQ(loader->unusedLibraries[0].reason, row.problem);
    // The flag is set because the reason has already gone to the error stream. A library that
    // fails in loading, as tested below, leaves it unset.
    EXPECT_TRUE(loader->unusedLibraries[0].logged);
}

INSTANTIATE_TEST_SUITE_P(Loader, HostileEntries, ::testing::ValuesIn(testsupport::kHostileLibraryEntries),
                         testsupport::hostileEntryName);

TEST_F(LoaderFolder, LibraryThatDoesNotLoadWritesAnEmptyErrorLine)
{
    const QString dir = folder("plugins");
    QFile broken(dir + "/broken.so");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A regular file with the right suffix passes the checks on name and kind, so it gets its
    // "Adding" line and fails only when it is loaded.
    broken.write("not a library");
    broken.close();
    std::unique_ptr<AlgorithmLoader> loader;
    const Output output = captured([&] { loader = std::make_unique<AlgorithmLoader>(QStringList{dir}); });
    EXPECT_EQ(output.out, loadingLine(dir) + addingLine((dir + "/broken.so").toStdString()));
    EXPECT_EQ(output.err, "\n");
    EXPECT_TRUE(loader->plugins.empty());
    ASSERT_EQ(loader->unusedLibraries.size(), 1u);
    // Searching backwards from position 0 is a test for a prefix. The rest of the reason comes
    // from the system's loader and varies, so it is not compared.
    EXPECT_EQ(loader->unusedLibraries[0].reason.rfind("cannot be loaded: ", 0), 0u)
        << loader->unusedLibraries[0].reason;
    // Only an empty line was printed, so the reason is to be found in unusedLibraries alone.
    EXPECT_FALSE(loader->unusedLibraries[0].logged);
}

TEST_F(LoaderFolder, LibraryWithoutTheExportsIsSkippedSilently)
{
    const QString dir = folder("plugins");
    // This library loads properly but lacks the version export, which sets the case apart from a
    // file that cannot be loaded.
    const std::string path = place(CHUNK_PROBE_PATH, dir, "chunks.so");
    std::unique_ptr<AlgorithmLoader> loader;
    const Output output = captured([&] { loader = std::make_unique<AlgorithmLoader>(QStringList{dir}); });
    EXPECT_EQ(output.out, loadingLine(dir) + addingLine(path));
    EXPECT_EQ(output.err, "");
    EXPECT_TRUE(loader->plugins.empty());
    ASSERT_EQ(loader->unusedLibraries.size(), 1u);
    EXPECT_EQ(loader->unusedLibraries[0].reason, "has no version export");
}

TEST_F(LoaderFolder, ALibraryThatThrowsIsReportedAndTheScanGoesOn)
{
    const QString dir = folder("plugins");
    const std::string throwing = place(LOADER_PROBE_THROWING_PATH, dir, "throwing.so");
    const std::string later = place(LOADER_PROBE_VERSION_ONE_PATH, dir, "later.so");
    std::unique_ptr<AlgorithmLoader> loader;
    const Output output = captured([&] { loader = std::make_unique<AlgorithmLoader>(QStringList{dir}); });

    // The lines are searched for and not compared as a whole, so the test holds whichever library
    // is scanned first. The exception's text goes to standard output, directly after the "Adding"
    // line of its library.
    EXPECT_NE(output.out.find(addingLine(throwing) + "probe export failed\n"), std::string::npos) << output.out;
    EXPECT_NE(output.out.find(addingLine(later)), std::string::npos) << output.out;
    EXPECT_EQ(loader->plugins.count("VersionOne"), 1u) << "the library beside it is still loaded";
    ASSERT_EQ(loader->unusedLibraries.size(), 1u);
    EXPECT_EQ(loader->unusedLibraries[0].path, throwing);
    // The recorded reason also names the export that threw, which the printed line does not.
    EXPECT_EQ(loader->unusedLibraries[0].reason, "tarvo_algorithm_get_plugin threw: probe export failed");
}

TEST_F(LoaderFolder, FolderThatIsAFileWritesTheFailureAndGoesOn)
{
    const QString file = root.filePath("plain.txt");
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString dir = folder("plugins");
    const std::string path = place(LOADER_PROBE_FIRST_PATH, dir, "a.so");
    std::unique_ptr<AlgorithmLoader> loader;
    const Output output = captured([&] { loader = std::make_unique<AlgorithmLoader>(QStringList{file, dir}); });

    const std::string start = loadingLine(file);
    const std::string end = loadingLine(dir) + addingLine(path);
    // Guards the slicing below: with shorter output the unsigned subtractions would wrap around,
    // and back() needs a failure text that is not empty.
    ASSERT_GT(output.out.size(), start.size() + end.size() + 1);
    EXPECT_EQ(output.out.substr(0, start.size()), start);
    EXPECT_EQ(output.out.substr(output.out.size() - end.size()), end);
    // What lies between the two known parts is the failure message. Its wording is left open; it
    // must name the path and end its line.
    const std::string failure = output.out.substr(start.size(), output.out.size() - start.size() - end.size());
    EXPECT_NE(failure.find(file.toStdString()), std::string::npos) << failure;
    EXPECT_EQ(failure.back(), '\n');
    EXPECT_EQ(loader->plugins.size(), 1u);
}

class LoaderCreate : public LoaderFolder {
protected:
    void SetUp() override
    {
        // The override replaces the base version, so the check of the temporary folder has to be
        // called explicitly.
        LoaderFolder::SetUp();
        const QString dir = folder("plugins");
        probePath = place(LOADER_PROBE_FIRST_PATH, dir, "probe.so");
        // Registers NullProbe, whose creation returns null; the failure cases below rely on it.
        place(LOADER_PROBE_NULL_PATH, dir, "null.so");
        captured([&] { loader = std::make_unique<AlgorithmLoader>(QStringList{dir}); });
        // The counters are fetched once the loader has loaded the library and are then zeroed, so
        // each test counts only its own algorithms.
        created = counter(probePath, "probe_created");
        destroyed = counter(probePath, "probe_destroyed");
        *created = 0;
        *destroyed = 0;
    }

    std::string probePath;
    // Destroyed before the base class's root, so the temporary folder is removed only after the
    // loader is gone.
    std::unique_ptr<AlgorithmLoader> loader;
    int* created = nullptr;
    int* destroyed = nullptr;
};

TEST_F(LoaderCreate, PassesTheParametersAndDestroysThroughThePlugInOnce)
{
    std::shared_ptr<Algorithm> algorithm;
    ASSERT_EQ(loader->create("ProbeAlgorithm", nullptr, {{"Size", "A size", QVariant(7)}}, algorithm), "");
    ASSERT_NE(algorithm, nullptr);
    EXPECT_EQ(algorithm->parameter<int>("Size"), 7);
    // Copies share one deleter, so the count stays at 0 after the first reset and reaches 1 when
    // the last holder lets go.
    std::shared_ptr<Algorithm> copy = algorithm;
    algorithm.reset();
    EXPECT_EQ(*destroyed, 0) << "a copy still holds it";
    copy.reset();
    EXPECT_EQ(*destroyed, 1);
}

TEST_F(LoaderCreate, SuccessReleasesWhatOutHeldBefore)
{
    std::shared_ptr<Algorithm> out;
    ASSERT_EQ(loader->create("ProbeAlgorithm", nullptr, {}, out), "");
    // Kept only to compare addresses; the object it points to is gone after the second create and
    // must not be used.
    Algorithm* first = out.get();
    ASSERT_EQ(loader->create("ProbeAlgorithm", nullptr, {}, out), "");
    EXPECT_NE(out.get(), first);
    EXPECT_EQ(*created, 2);
    // Of the two algorithms created, the first is destroyed when out is replaced and the second by
    // the reset below, which brings the count to 2.
    EXPECT_EQ(*destroyed, 1);
    out.reset();
    EXPECT_EQ(*destroyed, 2);
}

struct CreateFailure {
    const char* name;
    const char* id;
    const char* error;
};

class LoaderCreateFailure : public LoaderCreate, public ::testing::WithParamInterface<CreateFailure> {};

TEST_P(LoaderCreateFailure, LeavesOutAsItWas)
{
    std::shared_ptr<Algorithm> out;
    ASSERT_EQ(loader->create("ProbeAlgorithm", nullptr, {}, out), "");
    Algorithm* held = out.get();
    EXPECT_EQ(loader->create(GetParam().id, nullptr, {}, out), GetParam().error);
    EXPECT_EQ(out.get(), held);
    // A count of 1 shows that the failed call kept no extra reference to the algorithm already
    // held.
    EXPECT_EQ(out.use_count(), 1);
    EXPECT_EQ(*destroyed, 0);
}

// An id that is not registered, including one that differs only in case, gives "Could not load".
// "Could not create" means the id was found but its plug-in returned null.
INSTANTIATE_TEST_SUITE_P(
    Loader, LoaderCreateFailure,
    ::testing::Values(CreateFailure{"idInOtherCase", "probealgorithm", "Could not load algorithm: probealgorithm"},
                      CreateFailure{"unknownId", "PackSheets", "Could not load algorithm: PackSheets"},
                      CreateFailure{"createReturnsNull", "NullProbe", "Could not create algorithm: NullProbe"}),
    [](const ::testing::TestParamInfo<CreateFailure>& info) { return info.param.name; });

TEST_F(LoaderFolder, LogStreamsTakeTheLinesWhileTheyLive)
{
    const QString dir = folder("plugins");
    const std::string good = place(LOADER_PROBE_FIRST_PATH, dir, "good.so");
    // A directory with the library suffix provokes a problem line, so that both streams receive
    // something.
    QDir().mkdir(dir + "/sub.so");
    std::ostringstream progress;
    std::ostringstream problems;
    const Output output = captured([&] {
        {
            // Declared before the loader, so the redirection covers the loader's whole life and
            // ends with this block.
            const AlgorithmLoader::LogStreams log(progress, problems);
            AlgorithmLoader loader(QStringList{dir});
        }
        // With no folders the constructor writes nothing, so the one line expected on standard
        // output comes from loadFolder on the missing folder.
        AlgorithmLoader after(QStringList{});
        after.loadFolder(root.filePath("nowhere").toStdString());
    });
    EXPECT_EQ(progress.str(), loadingLine(dir) + addingLine(good));
    EXPECT_EQ(problems.str(), (dir + "/sub.so: not a regular file (a directory)\n").toStdString());
    EXPECT_EQ(output.out, loadingLine(root.filePath("nowhere"))) << "the standard streams again afterwards";
    EXPECT_EQ(output.err, "");
}

TEST(AlgorithmLoader, CoreInstanceIsBuiltOnce)
{
    AlgorithmLoader* first = nullptr;
    // The first call is captured only to keep its output out of the test log; what it prints
    // depends on the folder it scans, so nothing is compared.
    captured([&] { first = &AlgorithmLoader::instance(); });
    const Output again = captured([&] { EXPECT_EQ(&AlgorithmLoader::instance(), first); });
    EXPECT_EQ(again.out, "") << "the folder is scanned only once";
}

} // namespace
