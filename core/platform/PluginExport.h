// Marks the exported functions of a plug-in. Plug-ins are built with hidden
// visibility; only these names are visible to the loader.
#pragma once

#include <utility>

#define LAYOUT_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// The version every plug-in of this system reports from its `version` export,
// and the one the loader expects.
constexpr int kPluginVersion = 0;

extern "C" {
using PluginVersionFunction = int (*)();
}

// Defines an algorithm plug-in's two exports: `version` (kPluginVersion) and
// tarvo_algorithm_get_plugin, whose record carries describe()'s descriptor,
// fresh on every call, a create callback that constructs AlgorithmClass from
// (scene, parameters) and a destroy callback that deletes through the virtual
// destructor (null does nothing). Expand it after including
// "algorithm/AlgorithmPlugin.h" and the header of AlgorithmClass.
#define LAYOUT_ALGORITHM_PLUGIN_EXPORTS(AlgorithmClass, describe)                                                     \
    LAYOUT_PLUGIN_EXPORT int version()                                                                              \
    {                                                                                                               \
        return kPluginVersion;                                                                                      \
    }                                                                                                               \
    LAYOUT_PLUGIN_EXPORT AlgorithmPlugin tarvo_algorithm_get_plugin()                                               \
    {                                                                                                               \
        AlgorithmPlugin plugin;                                                                                     \
        plugin.descriptor = describe();                                                                             \
        plugin.create = [](PrintViewScene* scene, QList<AlgorithmParameter> parameters) -> Algorithm* {             \
            return new AlgorithmClass(scene, std::move(parameters));                                                \
        };                                                                                                          \
        plugin.destroy = [](Algorithm* algorithm) { delete algorithm; };                                            \
        return plugin;                                                                                              \
    }
