// The stand-in host: loads the plug-ins beside it, reports what they
// publish and sends jobs through a driver. Each command parses its own
// arguments; `layouthost COMMAND --help` prints its usage.
//
//   layouthost [describe]   list the algorithms of algorithms/ and the drivers of drivers/
//   layouthost send [--ip ADDRESS] [--port PORT] [--driver ID] [JOBFILE]
//                           send a job (the built-in demo without JOBFILE) to an engraver
//   layouthost place DESIGN [--pack] [--png DIR] [--report FILE]
//                           place a design file, packed on request
//   layouthost run ALGORITHM DESIGN [--select ID,...] [--param NAME=VALUE]... [--png DIR] [--report FILE]
//                           place a design and run an algorithm on it
//   layouthost raster DESIGN --item ID [--dpi N] [--png FILE]
//                           rasterize one item of a design as the engraver would burn it
//   layouthost view DESIGN --png FILE [--job ITEM=JOB]... [--select ID] [--preview ID]...
//                           picture the beds of all jobs beside the item edit view
#include "DescribeCommand.h"
#include "PlaceCommand.h"
#include "PluginDirectory.h"
#include "RasterCommand.h"
#include "RunCommand.h"
#include "SanitizerSuppressions.h"
#include "SendCommand.h"
#include "ViewCommand.h"

#include <QApplication>

#include <iostream>

namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform says on every dialog it shows that it keeps no
// window sizes; that says nothing to the host's user.
void forwardQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    qtHandler(type, context, message);
}

const char* const kUsage = "usage: layouthost [describe]\n"
                          "       layouthost send [--ip ADDRESS] [--port PORT] [--driver ID] [JOBFILE]\n"
                          "       layouthost place DESIGN [--pack] [--png DIR] [--report FILE]\n"
                          "       layouthost run ALGORITHM DESIGN [--select ID,...] [--param NAME=VALUE]... [--png DIR]"
                          " [--report FILE]\n"
                          "       layouthost raster DESIGN --item ID [--dpi N] [--png FILE]\n"
                          "       layouthost view DESIGN --png FILE [--job ITEM=JOB]... [--select ID] [--preview ID]...\n"
                          "       layouthost COMMAND --help\n";

} // namespace

int main(int argc, char** argv)
{
    // The host draws nothing on screen; its scene and items work offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qtHandler = qInstallMessageHandler(forwardQtMessage);
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.value(0, QStringLiteral("describe"));
    const QStringList commandArguments = arguments.mid(1);
    const std::string appDir = QCoreApplication::applicationDirPath().toStdString();
    const std::string algorithms = appDir + "/algorithms";
    if (command == "describe")
        return host::runDescribeCommand(commandArguments, algorithms, appDir + "/drivers", std::cout,
                                        std::cerr);
    if (command == "send")
        return host::runSendCommand(commandArguments, host::libraryFilesIn(appDir + "/drivers"), std::cout,
                                    std::cerr);
    if (command == "place")
        return host::runPlaceCommand(commandArguments, algorithms, std::cout, std::cerr);
    if (command == "run")
        return host::runRunCommand(commandArguments, algorithms, std::cout, std::cerr);
    if (command == "raster")
        return host::runRasterCommand(commandArguments, std::cout, std::cerr);
    if (command == "view")
        return host::runViewCommand(commandArguments, std::cout, std::cerr);
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return 0;
    }
    std::cerr << kUsage;
    return 2;
}
