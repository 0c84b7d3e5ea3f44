// Construction of the algorithm base: parameters by name and the progress
// bus; the error for a parameter that was not given.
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

UnknownParameterError::UnknownParameterError(const QString& name, const QStringList& given)
    : std::invalid_argument(QStringLiteral("no parameter \"%1\" was given (given: %2)")
                                .arg(name, given.isEmpty() ? QStringLiteral("none") : given.join(QStringLiteral(", ")))
                                .toStdString())
{
}
