// The stand-in host: loads the plug-ins beside it, reports what they
// publish, lays out designs and sends jobs through a driver. The commands are
// listed in host/cli/HostCommands.cpp; `layouthost COMMAND --help` prints
// each one's usage.
#include "HostCommands.h"
#include "ProgressLine.h"
#include "SanitizerSuppressions.h"

#include "algorithm/AlgorithmLoader.h"

#include <QApplication>

#include <iostream>

namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform says on every dialog it shows that it keeps no
// window sizes; that says nothing to the host's user. Other messages start
// on a line of their own, not after a progress bar.
void forwardQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    host::ProgressLine::writeOtherOutput([&] { qtHandler(type, context, message); });
}

} // namespace

int main(int argc, char** argv)
{
    // The host draws nothing on screen; its scene and items work offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qtHandler = qInstallMessageHandler(forwardQtMessage);
    QApplication application(argc, argv);
    host::HostPlugins plugins;
    plugins.algorithms = []() -> AlgorithmLoader& { return AlgorithmLoader::instance(); };
    plugins.driverFolder = QCoreApplication::applicationDirPath().toStdString() + "/drivers";
    return host::runHostCommand(QCoreApplication::arguments().mid(1), plugins, std::cout, std::cerr);
}
