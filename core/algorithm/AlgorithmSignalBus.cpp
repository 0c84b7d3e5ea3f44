// The algorithm progress channel.
#include "algorithm/AlgorithmSignalBus.h"

AlgorithmSignalBus::AlgorithmSignalBus()
    : QObject(nullptr)
{
}
