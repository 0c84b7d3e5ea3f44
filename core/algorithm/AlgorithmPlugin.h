// The binary contract of an algorithm plug-in: the record its export
// tarvo_algorithm_get_plugin returns by value, and the signatures of its
// exports and callbacks.
#pragma once

#include "algorithm/AlgorithmDescriptor.h"
#include "algorithm/AlgorithmParameter.h"
#include "platform/PluginExport.h"

#include <QList>

#include <cstdint>

class Algorithm;
class PrintViewScene;

extern "C" {
// Makes a new algorithm; the parameter list arrives by value.
using CreateAlgorithmFunction = Algorithm* (*)(PrintViewScene* scene, QList<AlgorithmParameter> parameters);
// Destroys an algorithm made by the same plug-in; does nothing for null.
using DestroyAlgorithmFunction = void (*)(Algorithm* algorithm);
}

struct AlgorithmPlugin {
    std::uintptr_t handle = 0; // 0 from the plug-in; the loader stores the library handle here
    AlgorithmDescriptor descriptor;
    CreateAlgorithmFunction create = nullptr;
    DestroyAlgorithmFunction destroy = nullptr;
};

extern "C" {
using GetAlgorithmPluginFunction = AlgorithmPlugin (*)();
}
