// The loader probe plug-in. Each build sets PROBE_ID, PROBE_TITLE and
// PROBE_VERSION; PROBE_CREATES_NOTHING makes its create callback return null
// and PROBE_THROWS makes its record export throw.
#include "algorithm/LoaderProbePlugin.h"

#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmPlugin.h"
#include "platform/PluginExport.h"

#include <stdexcept>

namespace {

// Counts the algorithms made and destroyed through two callbacks, which the plug-in record hands
// to the host together with an id, a title and one parameter. Both counters have internal linkage,
// so builds loaded side by side count separately, and equal counts mean that what was made here
// also came back here.
int created = 0;
int destroyed = 0;

class ProbeAlgorithm : public Algorithm {
public:
    using Algorithm::Algorithm;
    bool run() override { return true; }
};

Algorithm* createAlgorithm(PrintViewScene* scene, QList<AlgorithmParameter> parameters)
{
#ifdef PROBE_CREATES_NOTHING
    (void)scene;
    (void)parameters;
    return nullptr;
#else
    ++created;
    return new ProbeAlgorithm(scene, std::move(parameters));
#endif
}

void destroyAlgorithm(Algorithm* algorithm)
{
    // A null is ignored without being counted, which fits a create callback that returned null.
    if (!algorithm)
        return;
    ++destroyed;
    delete algorithm;
}

} // namespace

LAYOUT_PLUGIN_EXPORT int version()
{
    return PROBE_VERSION;
}

LAYOUT_PLUGIN_EXPORT AlgorithmPlugin tarvo_algorithm_get_plugin()
{
#ifdef PROBE_THROWS
    throw std::runtime_error("probe export failed");
#endif
    AlgorithmPlugin plugin;
    plugin.descriptor.id = PROBE_ID;
    plugin.descriptor.title = PROBE_TITLE;
    plugin.descriptor.parameters = {{"Size", "A size", QVariant(4)}};
    plugin.create = createAlgorithm;
    // Deletion is paired with the new above, so an algorithm is freed by the library that
    // allocated it.
    plugin.destroy = destroyAlgorithm;
    return plugin;
}

LAYOUT_PLUGIN_EXPORT int* probe_created()
{
    return &created;
}

LAYOUT_PLUGIN_EXPORT int* probe_destroyed()
{
    return &destroyed;
}
