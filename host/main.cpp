// The stand-in host: loads the plug-ins beside it, reports what they
// publish and sends jobs through a driver. Each command parses its own
// arguments; `layouthost COMMAND --help` prints its usage.
//
//   layouthost [describe]   list the algorithms of algorithms/ and the drivers of drivers/
//   layouthost send [--ip ADDRESS] [--port PORT] [--driver ID] [JOBFILE]
//                           send a job (the built-in demo without JOBFILE) to an engraver
#include "DescribeCommand.h"
#include "PluginDirectory.h"
#include "SendCommand.h"

#include <QApplication>

#include <iostream>

namespace {

int usage()
{
    std::cerr << "usage: layouthost [describe]\n"
                 "       layouthost send [--ip ADDRESS] [--port PORT] [--driver ID] [JOBFILE]\n"
                 "       layouthost COMMAND --help\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // The host draws nothing on screen; its scene and items work offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.value(0, QStringLiteral("describe"));
    const QStringList commandArguments = arguments.mid(1);
    const std::string appDir = QCoreApplication::applicationDirPath().toStdString();
    if (command == "describe")
        return host::runDescribeCommand(commandArguments, appDir + "/algorithms", appDir + "/drivers", std::cout,
                                        std::cerr);
    if (command == "send")
        return host::runSendCommand(commandArguments, host::libraryFilesIn(appDir + "/drivers"), std::cout,
                                    std::cerr);
    return usage();
}
