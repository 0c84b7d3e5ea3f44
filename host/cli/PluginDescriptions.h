// Text descriptions of what plug-ins publish, for the host's command line.
#pragma once

#include "algorithm/AlgorithmDescriptor.h"
#include "device/DriverInfo.h"

#include <QVariant>

#include <ostream>
#include <string>

namespace host {

// A parameter value as text; an enumeration holder shows its enumeration
// name and key, e.g. "CSGOperation::Values Union (0)".
std::string describeValue(const QVariant& value);

// The texts of the records are written with their control bytes escaped.
void printAlgorithm(std::ostream& out, const AlgorithmDescriptor& descriptor);
void printDriver(std::ostream& out, const Lumbra::Drivers::DriverInfo& info);

} // namespace host
