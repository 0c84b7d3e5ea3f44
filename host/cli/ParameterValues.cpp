// Conversion of command-line parameter values to the types of the defaults.
#include "ParameterValues.h"

#include "PrintableText.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QObject>

#include <algorithm>
#include <cmath>
#include <optional>

namespace host {
namespace {

// Applies NAME=VALUE texts to a copy of an algorithm's parameters. Each text is converted to the
// type of the value the parameter already has: an object that holds an enumeration takes a key or
// number, other types are parsed by their meta type. A conversion that fails comes back as an
// empty optional, which the entry point turns into a ParameterError saying what the parameter
// accepts.
std::string shown(const QString& text)
{
    return printableExcerpt(text.toStdString());
}

// A null object pointer does not count as a holder, since holderValues reads the enumeration from
// the live object.
bool isHolder(const QVariant& value)
{
    return (QMetaType::typeFlags(value.userType()) & QMetaType::PointerToQObject) && value.value<QObject*>();
}

// Call only when isHolder is true: the pointer is dereferenced. The result is invalid when the
// object has no "value" property or that property is not an enumeration; callers test isValid.
QMetaEnum holderValues(const QVariant& value)
{
    const QMetaObject* meta = value.value<QObject*>()->metaObject();
    const int index = meta->indexOfProperty("value");
    return index < 0 ? QMetaEnum() : meta->property(index).enumerator();
}

std::string enumerationChoices(const QMetaEnum& values)
{
    std::string choices;
    // Gives each key with its number, as in "First (0), Second (1)", because holderValue accepts
    // either.
    for (int k = 0; k < values.keyCount(); ++k)
        choices += std::string(k ? ", " : "") + values.key(k) + " (" + std::to_string(values.value(k)) + ")";
    return choices;
}

// The holder for `text` (a key or a number of the enumeration), or none.
std::optional<QVariant> holderValue(const QVariant& defaultValue, const QString& text)
{
    const QMetaEnum values = holderValues(defaultValue);
    if (!values.isValid())
        return std::nullopt;
    bool ok = false;
    // Keys are tried first; the text is read as a number only when no key matches.
    int number = values.keyToValue(text.toUtf8().constData(), &ok);
    if (!ok) {
        number = text.toInt(&ok);
        // valueToKey gives null for a number that belongs to no key, so an integer outside the
        // enumeration is refused.
        if (!ok || values.valueToKey(number) == nullptr)
            return std::nullopt;
    }
    QVariant converted(number);
    // Works only if QVariant has a conversion from int to the holder's type; a conversion that
    // yields a null pointer counts as a failure too.
    if (!converted.convert(defaultValue.userType()) || converted.value<QObject*>() == nullptr)
        return std::nullopt;
    return converted;
}

// The default's type picks the parser, and the result has that same type. The integer cases refuse
// trailing text such as "12mm" and values beyond the type's range through `ok`.
std::optional<QVariant> plainValue(const QVariant& defaultValue, const QString& text)
{
    bool ok = false;
    switch (defaultValue.userType()) {
    case QMetaType::Bool:
        if (text == "true" || text == "1")
            return QVariant(true);
        if (text == "false" || text == "0")
            return QVariant(false);
        return std::nullopt;
    case QMetaType::Int: {
        const int value = text.toInt(&ok);
        return ok ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    case QMetaType::UInt: {
        const uint value = text.toUInt(&ok);
        return ok ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    case QMetaType::LongLong: {
        const qlonglong value = text.toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    case QMetaType::ULongLong: {
        const qulonglong value = text.toULongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    case QMetaType::Float: {
        const float value = text.toFloat(&ok);
        // "inf" and "nan" parse successfully, so they have to be refused separately.
        return ok && std::isfinite(value) ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    case QMetaType::Double: {
        const double value = text.toDouble(&ok);
        return ok && std::isfinite(value) ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    case QMetaType::QString:
        // Text is taken as it is, the empty text included.
        return QVariant(text);
    default: {
        QVariant converted(text);
        // Other types depend on QVariant's conversion from a string; its return value decides,
        // because convert changes the variant's type even when it fails.
        return converted.convert(defaultValue.userType()) ? std::optional<QVariant>(converted) : std::nullopt;
    }
    }
}

// What a parameter with this default takes, for the error message.
std::string expectedForm(const QVariant& defaultValue)
{
    // Follows the same split as the conversion in parametersWith; a type added to plainValue needs
    // its wording here, or the message falls back to the type name.
    if (isHolder(defaultValue)) {
        const QMetaEnum values = holderValues(defaultValue);
        return values.isValid() ? "one of " + enumerationChoices(values) : "an enumeration value";
    }
    switch (defaultValue.userType()) {
    case QMetaType::Bool:
        return "true, false, 1 or 0";
    case QMetaType::Int:
    case QMetaType::LongLong:
        return "a whole number";
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return "a whole number of 0 or more";
    case QMetaType::Float:
    case QMetaType::Double:
        return "a finite number";
    default:
        return std::string("a value of type ") + (defaultValue.typeName() ? defaultValue.typeName() : "unknown");
    }
}

std::string parameterNames(const AlgorithmDescriptor& descriptor)
{
    std::string names;
    for (const AlgorithmParameter& parameter : descriptor.parameters)
        names += (names.empty() ? "" : ", ") + shown(parameter.name);
    return names.empty() ? "none" : names;
}

} // namespace

QList<AlgorithmParameter> parametersWith(const AlgorithmDescriptor& descriptor, const QStringList& assignments)
{
    // Work goes on in a copy, so the descriptor keeps its defaults, and a throw part-way leaves
    // the caller with no half-changed list.
    QList<AlgorithmParameter> parameters = descriptor.parameters;
    for (const QString& assignment : assignments) {
        // Only the first '=' separates, so a value may contain more of them: "label=a=b" sets
        // label to "a=b".
        const int equals = assignment.indexOf(QLatin1Char('='));
        if (equals < 0)
            throw ParameterError("--param " + shown(assignment) + ": expected NAME=VALUE");
        const QString name = assignment.left(equals);
        const QString text = assignment.mid(equals + 1);
        auto parameter = std::find_if(parameters.begin(), parameters.end(),
                                      [&](const AlgorithmParameter& p) { return p.name == name; });
        if (parameter == parameters.end())
            throw ParameterError("--param " + shown(assignment) + ": " + shown(descriptor.id) + " has no parameter "
                                 + shown(name) + " (its parameters: " + parameterNames(descriptor) + ")");
        const std::optional<QVariant> value =
            isHolder(parameter->value) ? holderValue(parameter->value, text) : plainValue(parameter->value, text);
        if (!value)
            throw ParameterError("--param " + shown(assignment) + ": " + shown(name) + " takes "
                                 + expectedForm(parameter->value));
        // The new value keeps the type of the old one, so a parameter named twice converts the
        // same way again and the later assignment wins.
        parameter->value = *value;
    }
    return parameters;
}

} // namespace host
