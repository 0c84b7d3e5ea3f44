// The echo test plug-in: one algorithm "EchoParameters" with an int, a float,
// a bool and an enumerated parameter.
#include "algorithm/EchoAlgorithmPlugin.h"

#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmExport.h"
#include "algorithm/AlgorithmPlugin.h"
#include "algorithm/AlgorithmSignalBus.h"
#include "algorithm/EnumParameterHolder.h"

#include <QObject>

namespace {

// Each run copies the four parameters it reads into one report and appends as many logging
// commands as its count asks for, so a host can see which values arrived and which children it
// replayed. Report and log are shared by all algorithms of the library and are not reset here, so
// counts and lines add up over runs. The exported functions return pointers to these objects,
// which are valid only while the library stays loaded.
EchoReport report;
std::vector<std::string> log;

class LogCommand : public EditCommand {
public:
    LogCommand(PrintViewScene* scene, int index) : EditCommand(scene), index(index) {}
    void redo() override { log.push_back("redo " + std::to_string(index)); }
    void undo() override { log.push_back("undo " + std::to_string(index)); }

private:
    int index;
};

} // namespace

class EchoChoice : public QObject {
    Q_OBJECT
    Q_PROPERTY(Values value MEMBER value)
public:
    enum Values { Alpha = 0, Beta = 1, Gamma = 2 };
    Q_ENUM(Values)

    explicit EchoChoice(Values value) : QObject(nullptr), value(value)
    {
        registerEnumHolderConverters<EchoChoice>();
    }

    Values value;
};

namespace {

class EchoAlgorithm : public Algorithm {
public:
    using Algorithm::Algorithm;

    bool run() override
    {
        report.count = parameter<int>("Count");
        report.ratio = parameter<float>("Ratio");
        report.enabled = parameter<bool>("Enabled");
        // The unscoped enumeration converts to int by itself, so the report needs no type of the
        // plug-in: Gamma arrives as 2.
        report.choice = parameter<EchoChoice::Values>("Choice");
        ++report.runs;
        emit bus->progressChanged(50);
        // A count of 0 or less adds no child and makes run() return false.
        for (int i = 0; i < report.count; ++i)
            children.append(std::make_shared<LogCommand>(scene, i));
        emit bus->progressChanged(100);
        return report.count > 0;
    }
};

AlgorithmDescriptor describe()
{
    AlgorithmDescriptor descriptor;
    descriptor.id = "EchoParameters";
    descriptor.title = "Echo Parameters";
    // Building the holder for the last default also registers its converters.
    descriptor.parameters = {
        {"Count", "Number of child commands", QVariant(3)},
        {"Ratio", "A float", QVariant(0.5f)},
        {"Enabled", "A flag", QVariant(true)},
        {"Choice", "A choice", QVariant::fromValue(EnumHolderPool<EchoChoice>::descriptorDefault(EchoChoice::Gamma))},
    };
    descriptor.flagB = true;
    return descriptor;
}

} // namespace

LAYOUT_ALGORITHM_PLUGIN_EXPORTS(EchoAlgorithm, describe)

LAYOUT_PLUGIN_EXPORT EchoReport* echo_report()
{
    return &report;
}

LAYOUT_PLUGIN_EXPORT std::vector<std::string>* echo_log()
{
    return &log;
}

#include "EchoAlgorithmPlugin.moc"
