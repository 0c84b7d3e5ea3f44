// Marks the exported functions of a plug-in. Plug-ins are built with hidden
// visibility; only these names are visible to the loader.
#pragma once

#define LAYOUT_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// The version every plug-in of this system reports from its `version` export,
// and the one the loaders expect.
constexpr int kPluginVersion = 0;

extern "C" {
using PluginVersionFunction = int (*)();
}
