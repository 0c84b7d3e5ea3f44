// Construction of the algorithm base: parameters by name and the progress bus.
#include "algorithm/Algorithm.h"

#include "algorithm/AlgorithmSignalBus.h"

Algorithm::Algorithm(PrintViewScene* scene, QList<AlgorithmParameter> parameters)
    : CommandGroup(scene, {})
    , bus(std::make_shared<AlgorithmSignalBus>())
{
    for (const AlgorithmParameter& parameter : parameters)
        this->parameters.insert(parameter.name, parameter);
}

Algorithm::~Algorithm() = default;
