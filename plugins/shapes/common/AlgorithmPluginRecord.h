// The create and destroy callbacks of a shape plug-in, the record its export
// returns, and the definition of its two exports, for any algorithm class
// constructed from (scene, parameters).
#pragma once

#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmPlugin.h"
#include "platform/PluginExport.h"

#include <utility>

template <typename AlgorithmClass>
Algorithm* createAlgorithmOf(PrintViewScene* scene, QList<AlgorithmParameter> parameters)
{
    return new AlgorithmClass(scene, std::move(parameters));
}

// Deletes through the virtual destructor; null does nothing.
inline void destroyAlgorithm(Algorithm* algorithm)
{
    delete algorithm;
}

// Handle 0, the descriptor, and the callbacks for AlgorithmClass.
template <typename AlgorithmClass>
AlgorithmPlugin algorithmPluginRecord(AlgorithmDescriptor descriptor)
{
    AlgorithmPlugin plugin;
    plugin.handle = 0;
    plugin.descriptor = std::move(descriptor);
    plugin.create = &createAlgorithmOf<AlgorithmClass>;
    plugin.destroy = &destroyAlgorithm;
    return plugin;
}

// Defines the plug-in's exports: `version` (kPluginVersion) and
// tarvo_algorithm_get_plugin, whose record carries describe()'s descriptor,
// fresh on every call, and the callbacks for AlgorithmClass.
#define LAYOUT_ALGORITHM_PLUGIN_EXPORTS(AlgorithmClass, describe)                                                     \
    LAYOUT_PLUGIN_EXPORT int version()                                                                              \
    {                                                                                                               \
        return kPluginVersion;                                                                                      \
    }                                                                                                               \
    LAYOUT_PLUGIN_EXPORT AlgorithmPlugin tarvo_algorithm_get_plugin()                                               \
    {                                                                                                               \
        return algorithmPluginRecord<AlgorithmClass>(describe());                                                   \
    }
