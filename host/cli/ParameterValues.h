// Algorithm parameters given on the host's command line as NAME=VALUE, read
// into the type of the descriptor's default.
#pragma once

#include "algorithm/AlgorithmDescriptor.h"

#include <QList>
#include <QStringList>

#include <stdexcept>

namespace host {

class ParameterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The descriptor's parameters, in its order, with the values of
// `assignments` ("NAME=VALUE", later ones winning) in place of the defaults.
// A value takes the type of the default: an int, unsigned or 64-bit whole
// number in decimal, a float or double that is finite, a bool as true,
// false, 1 or 0, text as it is, an enumeration holder by its key or its
// number; other types as QVariant converts text to them. Throws
// ParameterError (naming the assignment, and what the parameter takes) for
// an assignment without '=', a name the descriptor does not have, or a value
// that does not convert; the descriptor is not changed.
QList<AlgorithmParameter> parametersWith(const AlgorithmDescriptor& descriptor, const QStringList& assignments);

} // namespace host
