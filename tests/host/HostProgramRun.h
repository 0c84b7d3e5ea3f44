// The built layouthost program run as a user runs it, with its exit code and
// both streams captured.
#pragma once

#include "HostTestPlugins.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace hosttest {

// Runs layouthost with `arguments` offscreen, at most `timeoutMs`; standard
// output goes to the file `standardOutput` when one is given.
inline CommandRun runHost(const QStringList& arguments, const QString& standardOutput = QString(),
                          int timeoutMs = 60000)
{
    // A runtime folder of its own keeps Qt's note about a missing one off
    // the error stream the tests read.
    QTemporaryDir runtimeFolder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!standardOutput.isEmpty())
        process.setStandardOutputFile(standardOutput);
    process.start(QStringLiteral(LAYOUTHOST_PATH), arguments);
    const bool finished = process.waitForFinished(timeoutMs);
    EXPECT_TRUE(finished) << "layouthost did not finish within " << timeoutMs / 1000 << " s";
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "layouthost ended by a signal";
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

} // namespace hosttest
