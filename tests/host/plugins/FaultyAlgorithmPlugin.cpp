// A stand-in algorithm plug-in for the host's tests, built once per fault it
// shows (HOST_TEST_ALGORITHM_FAULT): none, a record export that throws, or a
// version export that throws. It describes one algorithm,
// HOST_TEST_ALGORITHM_ID, whose run reports 30 percent and then throws.
#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmPlugin.h"
#include "algorithm/AlgorithmSignalBus.h"
#include "platform/PluginExport.h"

#include <stdexcept>

#define FAULT_NONE 0
#define FAULT_PLUGIN_THROWS 1
#define FAULT_VERSION_THROWS 2

namespace {

class ExplodingAlgorithm : public Algorithm {
public:
    using Algorithm::Algorithm;

    bool run() override
    {
        emit bus->progressChanged(30);
        throw std::runtime_error("the run ran out of cheese");
    }
};

Algorithm* createAlgorithm(PrintViewScene* scene, QList<AlgorithmParameter> parameters)
{
    return new ExplodingAlgorithm(scene, std::move(parameters));
}

void destroyAlgorithm(Algorithm* algorithm)
{
    delete algorithm;
}

} // namespace

LAYOUT_PLUGIN_EXPORT int version()
{
    if (HOST_TEST_ALGORITHM_FAULT == FAULT_VERSION_THROWS)
        throw std::runtime_error("version is broken");
    return kPluginVersion;
}

LAYOUT_PLUGIN_EXPORT AlgorithmPlugin tarvo_algorithm_get_plugin()
{
    if (HOST_TEST_ALGORITHM_FAULT == FAULT_PLUGIN_THROWS)
        throw std::runtime_error("no descriptor today");
    AlgorithmPlugin plugin;
    plugin.descriptor.id = QStringLiteral(HOST_TEST_ALGORITHM_ID);
    plugin.descriptor.title = QStringLiteral("Stand-in");
    plugin.create = createAlgorithm;
    plugin.destroy = destroyAlgorithm;
    return plugin;
}
