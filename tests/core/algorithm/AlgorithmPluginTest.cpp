// The algorithm plug-in contract through a real dynamic load of a test
// plug-in: exports, the record, create with parameters, run, redo and undo of
// the recorded children, destruction through the plug-in.
#include "algorithm/EchoAlgorithmPlugin.h"

#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmPlugin.h"
#include "algorithm/AlgorithmSignalBus.h"
#include "platform/DynamicLibrary.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Loads the echo plug-in as a host does, asks it for its record and drives an algorithm through
// the record's function pointers. What the algorithm did comes back through two objects inside the
// library: a report of the parameter values it read, and a log of the redo and undo calls. SetUp
// finds the exports and clears both objects, because the library's state can outlast a single
// test. Tests then follow the order of a host: get the record, create with parameters, run, and
// then perhaps redo and undo.
class EchoPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        library = platform::loadLibrary(ECHO_ALGORITHM_PLUGIN_PATH);
        // Fatal checks, because the lines that follow call through what was found here.
        ASSERT_NE(library, 0u) << platform::lastLibraryError();
        getPlugin = platform::findFunction<GetAlgorithmPluginFunction>(library, "tarvo_algorithm_get_plugin");
        ASSERT_NE(getPlugin, nullptr);
        // The export is called at once; what is kept is the pointer to the library's own object,
        // not the function.
        report = platform::findFunction<EchoReportFunction>(library, "echo_report")();
        log = platform::findFunction<EchoLogFunction>(library, "echo_log")();
        *report = EchoReport{};
        log->clear();
    }

    std::shared_ptr<Algorithm> create(const AlgorithmPlugin& plugin, QList<AlgorithmParameter> parameters)
    {
        // The plug-in's destroy becomes the deleter, so the object is freed by the library that
        // built it. The pointer keeps its own copy of that function and does not need the record
        // to stay alive.
        return std::shared_ptr<Algorithm>(plugin.create(nullptr, std::move(parameters)), plugin.destroy);
    }

    platform::LibraryHandle library = 0;
    GetAlgorithmPluginFunction getPlugin = nullptr;
    EchoReport* report = nullptr;
    std::vector<std::string>* log = nullptr;
};

} // namespace

// The record comes from the plug-in with a handle of 0; the handle of the loaded library is known
// only to the side that loaded it.
TEST_F(EchoPlugin, VersionIsZeroAndRecordHandleIsZero)
{
    const auto version = platform::findFunction<PluginVersionFunction>(library, "version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 0);
    const AlgorithmPlugin plugin = getPlugin();
    EXPECT_EQ(plugin.handle, 0u);
    EXPECT_NE(plugin.create, nullptr);
    EXPECT_NE(plugin.destroy, nullptr);
    // A handle must be wide enough to hold a pointer; this is settled at compile time, as sizeof
    // does not evaluate the record.
    static_assert(sizeof(plugin.handle) == sizeof(void*));
}

// A name that is not exported gives null. The names tried are a plain one and a mangled C++ one,
// so both forms of internal function are covered.
TEST_F(EchoPlugin, InternalNamesAreHidden)
{
    EXPECT_EQ(platform::findSymbol(library, "createAlgorithm"), nullptr);
    EXPECT_EQ(platform::findSymbol(library, "_ZN12_GLOBAL__N_18describeEv"), nullptr);
}

TEST_F(EchoPlugin, DescriptorListsParametersWithDefaults)
{
    const AlgorithmDescriptor descriptor = getPlugin().descriptor;
    EXPECT_EQ(descriptor.id, "EchoParameters");
    EXPECT_EQ(descriptor.title, "Echo Parameters");
    EXPECT_FALSE(descriptor.flagA);
    EXPECT_TRUE(descriptor.flagB);
    ASSERT_EQ(descriptor.parameters.size(), 4);
    EXPECT_EQ(descriptor.parameters[0].name, "Count");
    EXPECT_EQ(descriptor.parameters[0].value.toInt(), 3);
    // A copy, since convert replaces the content of the variant; the type name has to be checked
    // before that happens.
    QVariant choice = descriptor.parameters[3].value;
    EXPECT_EQ(QMetaType::typeName(choice.userType()), QByteArray("EchoChoice*"));
    ASSERT_TRUE(choice.convert(QMetaType::Int));
    EXPECT_EQ(choice.toInt(), 2);
}

// Writes 99 and a new title into one record; the next record must show 3 and the old title, so
// records share no state that can be changed through them.
TEST_F(EchoPlugin, EachCallBuildsAFreshRecord)
{
    AlgorithmPlugin first = getPlugin();
    first.descriptor.parameters[0].value = 99;
    first.descriptor.title = "changed";
    const AlgorithmPlugin second = getPlugin();
    EXPECT_EQ(second.descriptor.parameters[0].value.toInt(), 3);
    EXPECT_EQ(second.descriptor.title, "Echo Parameters");
}

TEST_F(EchoPlugin, EachDescriptorHasADefaultHolderOfItsOwn)
{
    const auto choiceHolder = [](const AlgorithmPlugin& plugin) {
        // Reads the pointer as a plain QObject, so the test can compare holders and set "value" by
        // name without using the holder's class.
        return plugin.descriptor.parameters[3].value.value<QObject*>();
    };
    const AlgorithmPlugin first = getPlugin();
    const AlgorithmPlugin second = getPlugin();
    ASSERT_NE(choiceHolder(first), nullptr);
    EXPECT_NE(choiceHolder(first), choiceHolder(second));

    QVariant converted(2); // the default's value, converted the way a host converts an int
    ASSERT_TRUE(converted.convert(first.descriptor.parameters[3].value.userType()));
    QObject* convertedHolder = converted.value<QObject*>();
    EXPECT_NE(convertedHolder, choiceHolder(first));
    EXPECT_NE(convertedHolder, choiceHolder(second));
    // Gives the converted holder 0 and the first default 1. The second record, a record made later
    // and a run with the second record's defaults must all still say 2, which fails if any of them
    // shares a holder with the changed ones.
    convertedHolder->setProperty("value", 0);
    choiceHolder(first)->setProperty("value", 1);

    EXPECT_EQ(choiceHolder(second)->property("value").toInt(), 2);
    EXPECT_EQ(choiceHolder(getPlugin())->property("value").toInt(), 2);
    auto algorithm = create(second, second.descriptor.parameters);
    algorithm->run();
    EXPECT_EQ(report->choice, 2);
}

// The parameters are read by code inside the library and reach the test through the report, so
// this checks the whole way from descriptor default to typed value.
TEST_F(EchoPlugin, AlgorithmReadsDefaultsThroughItsOwnLibrary)
{
    const AlgorithmPlugin plugin = getPlugin();
    auto algorithm = create(plugin, plugin.descriptor.parameters);
    EXPECT_TRUE(algorithm->run());
    EXPECT_EQ(report->count, 3);
    EXPECT_FLOAT_EQ(report->ratio, 0.5f);
    EXPECT_TRUE(report->enabled);
    EXPECT_EQ(report->choice, 2);
}

TEST_F(EchoPlugin, AlgorithmReadsChangedValues)
{
    AlgorithmPlugin plugin = getPlugin();
    // The list is a copy, so these changes do not reach the record it was taken from.
    QList<AlgorithmParameter> parameters = plugin.descriptor.parameters;
    parameters[0].value = QString("2");     // text read as int
    parameters[1].value = -1;               // int read as float
    parameters[2].value = false;
    QVariant beta(1);                       // int converted to a holder
    // The target type is taken from the descriptor's own variant, the way a host without knowledge
    // of the class has to do it.
    ASSERT_TRUE(beta.convert(parameters[3].value.userType()));
    parameters[3].value = beta;
    auto algorithm = create(plugin, parameters);
    algorithm->run();
    EXPECT_EQ(report->count, 2);
    EXPECT_EQ(report->ratio, -1.0f);
    EXPECT_FALSE(report->enabled);
    EXPECT_EQ(report->choice, 1);
}

// run only fills the list of children. redo then goes through it from 0 to 2 and undo from 2 to 0,
// so each step is taken back in the state it left behind.
TEST_F(EchoPlugin, RecordedChildrenRedoInOrderAndUndoInReverse)
{
    const AlgorithmPlugin plugin = getPlugin();
    auto algorithm = create(plugin, plugin.descriptor.parameters);
    algorithm->run();
    EXPECT_TRUE(log->empty()) << "run records commands without executing them";
    algorithm->redo();
    algorithm->undo();
    EXPECT_EQ(*log, (std::vector<std::string>{"redo 0", "redo 1", "redo 2", "undo 2", "undo 1", "undo 0"}));
}

TEST_F(EchoPlugin, ProgressReachesReceivers)
{
    const AlgorithmPlugin plugin = getPlugin();
    auto algorithm = create(plugin, plugin.descriptor.parameters);
    // The spy must be connected before run, because a signal sent earlier is not repeated for
    // later receivers.
    QSignalSpy progress(algorithm->bus.get(), &AlgorithmSignalBus::progressChanged);
    algorithm->run();
    ASSERT_EQ(progress.size(), 2);
    // The first index picks the emission and the second its argument: 50 comes first, then 100.
    EXPECT_EQ(progress[0][0].toInt(), 50);
    EXPECT_EQ(progress[1][0].toInt(), 100);
}
