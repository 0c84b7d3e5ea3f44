// A stand-in algorithm plug-in for the host's tests, built once per fault it
// shows (HOST_TEST_ALGORITHM_FAULT): none, a record export that throws, or a
// version export that throws. It describes one algorithm,
// HOST_TEST_ALGORITHM_ID, which creates nothing.
#include "algorithm/AlgorithmPlugin.h"
#include "platform/PluginExport.h"

#include <stdexcept>

#define FAULT_NONE 0
#define FAULT_PLUGIN_THROWS 1
#define FAULT_VERSION_THROWS 2

namespace {

Algorithm* createAlgorithm(PrintViewScene*, QList<AlgorithmParameter>)
{
    return nullptr;
}

void destroyAlgorithm(Algorithm*) {}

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
