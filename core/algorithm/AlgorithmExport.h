// The two exports of an algorithm plug-in, defined by one macro so that every
// plug-in keeps the same binary contract (see AlgorithmPlugin.h).
#pragma once

#include "algorithm/AlgorithmPlugin.h"
#include "platform/PluginExport.h"

#include <utility>

// Defines `version` (kPluginVersion) and tarvo_algorithm_get_plugin, whose
// record carries describe()'s descriptor, fresh on every call, a create
// callback that constructs AlgorithmClass from (scene, parameters) and a
// destroy callback that deletes through the virtual destructor (null does
// nothing). Expand it after including the header of AlgorithmClass.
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
