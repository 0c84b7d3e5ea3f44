// An algorithm run behind the scene's progress dialog: the result applied
// once the run has returned, nothing of a run that threw (a mistyped
// parameter name among the ways to throw), progress on the bar only while the
// run lasts, and no run without a dialog.
#include "algorithm/AlgorithmRun.h"

#include "../commands/RecordingCommand.h"
#include "EventLoop.h"
#include "TestScene.h"
#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmSignalBus.h"
#include "tasks/ProgressDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using testsupport::TestScene;
using testsupport::waitUntil;

// Records one command, reports 40 and 100 percent, and fails as its
// parameter "Fault" says: 0 not at all, 1 by throwing, 2 by reading a
// parameter it was not given.
class ScriptedAlgorithm : public Algorithm {
public:
    ScriptedAlgorithm(PrintViewScene* scene, CommandLog& log, int fault)
        : Algorithm(scene, {{"Fault", "", fault}})
        , log(log)
    {
    }

    bool run() override
    {
        children.append(std::make_shared<RecordingCommand>(log, "result"));
        emit bus->progressChanged(40);
        if (parameter<int>("Fault") == 1)
            throw std::runtime_error("no room on the bed");
        if (parameter<int>("Fault") == 2)
            parameter<float>("MinDistance");
        emit bus->progressChanged(100);
        return false; // what run returns does not decide whether it is applied
    }

private:
    CommandLog& log;
};

struct RunEnd {
    bool ended = false;
    QString failure;
    int applied = 0;
};

class AlgorithmRun : public ::testing::Test {
protected:
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

    // Runs `algorithm` behind the dialog and waits until the run has ended.
    RunEnd runToEnd(const std::shared_ptr<Algorithm>& algorithm)
    {
        auto end = std::make_shared<RunEnd>();
        const bool started = runAlgorithmBehindProgressDialog(
            algorithm, "Scripted run",
            [end, algorithm] {
                ++end->applied;
                algorithm->redo();
            },
            [end](const QString& failure) {
                end->ended = true;
                end->failure = failure;
            });
        EXPECT_TRUE(started);
        EXPECT_TRUE(dialog()->isVisible());
        EXPECT_EQ(dialog()->label->text(), "Scripted run");
        EXPECT_TRUE(waitUntil([end] { return end->ended; }));
        return *end;
    }

    ProgressDialog* dialog() { return f.scene.progressDialog; }

    CommandLog log; // outlives the scene, whose dialog still holds the last run
    TestScene f;
};

TEST_F(AlgorithmRun, AppliesTheResultOnceTheRunHasReturned)
{
    const auto algorithm = std::make_shared<ScriptedAlgorithm>(&f.scene, log, 0);
    const RunEnd end = runToEnd(algorithm);
    EXPECT_EQ(end.failure, "");
    EXPECT_EQ(end.applied, 1);
    EXPECT_EQ(log, CommandLog{"redo result"});
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_EQ(dialog()->failure, "");
}

struct FailureCase {
    const char* name;
    int fault;
    const char* failure;
};

class AlgorithmRunFailure : public AlgorithmRun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AlgorithmRunFailure, AppliesNothingAndSaysWhy)
{
    const auto algorithm = std::make_shared<ScriptedAlgorithm>(&f.scene, log, GetParam().fault);
    const RunEnd end = runToEnd(algorithm);
    EXPECT_EQ(end.failure, GetParam().failure);
    EXPECT_EQ(dialog()->failure, GetParam().failure);
    EXPECT_EQ(end.applied, 0);
    EXPECT_TRUE(algorithm->children.isEmpty()) << "what a failed run recorded is dropped";
    EXPECT_EQ(log, CommandLog{"~result"});
    EXPECT_FALSE(dialog()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AlgorithmRunFailure,
    ::testing::Values(FailureCase{"throws", 1, "std::runtime_error: no room on the bed"},
                      FailureCase{"readsAParameterItWasNotGiven", 2,
                                  "UnknownParameterError: no parameter \"MinDistance\" was given (given: Fault)"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(AlgorithmRun, ProgressReachesTheBarOnlyWhileTheRunLasts)
{
    std::vector<int> values;
    const QObject receiver;
    QObject::connect(dialog()->progressBar, &QProgressBar::valueChanged, &receiver,
                     [&values](int value) { values.push_back(value); });
    const auto algorithm = std::make_shared<ScriptedAlgorithm>(&f.scene, log, 0);
    runToEnd(algorithm);
    EXPECT_EQ(values, (std::vector<int>{0, 40, 100})) << "the dialog starts the bar at 0";
    emit algorithm->bus->progressChanged(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog()->progressBar->value(), 100) << "the bus is disconnected when the run has ended";
}

TEST_F(AlgorithmRun, WithoutADialogNothingStarts)
{
    PrintViewScene bare;
    const auto algorithm = std::make_shared<ScriptedAlgorithm>(&bare, log, 0);
    bool called = false;
    EXPECT_FALSE(runAlgorithmBehindProgressDialog(
        algorithm, "Scripted run", [&called] { called = true; }, [&called](const QString&) { called = true; }));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_TRUE(algorithm->children.isEmpty()) << "the run never started";
}

} // namespace
