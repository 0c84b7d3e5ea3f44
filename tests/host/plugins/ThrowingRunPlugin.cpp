// A stand-in algorithm plug-in for the host's tests whose run reports 30
// percent and then throws: "Explode".
#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmPlugin.h"
#include "algorithm/AlgorithmSignalBus.h"
#include "platform/PluginExport.h"

#include <stdexcept>

namespace {

// Exports a plug-in record whose callbacks create and delete an algorithm that fails halfway
// through its run. Loading and creation succeed, so the exception from run() is the first fault a
// host meets.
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
    // Allocation and release stay in the same library, so the host must hand the object back
    // through this callback.
    delete algorithm;
}

} // namespace

LAYOUT_PLUGIN_EXPORT int version()
{
    return kPluginVersion;
}

LAYOUT_PLUGIN_EXPORT AlgorithmPlugin tarvo_algorithm_get_plugin()
{
    AlgorithmPlugin plugin;
    plugin.descriptor.id = "Explode";
    plugin.descriptor.title = "Explode";
    plugin.create = createAlgorithm;
    plugin.destroy = destroyAlgorithm;
    return plugin;
}
