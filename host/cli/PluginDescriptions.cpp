// Formatting of algorithm descriptors and driver records.
#include "PluginDescriptions.h"

#include "PrintableText.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QObject>

namespace host {
namespace {

// Turns parameter values, algorithm descriptors and driver records into lines of text.
// printAlgorithm passes each value through describeValue, which hands QObject pointers to
// describeHolder and shows other values as type name and text. A holder is read through Qt's
// meta-object system, from its property called "value", so no holder class has to be known here.
// Descriptions are built raw and escaped by the print functions on their way out.
std::string describeHolder(const QObject* holder)
{
    if (holder == nullptr)
        return "(none)";
    const QMetaObject* meta = holder->metaObject();
    const int index = meta->indexOfProperty("value");
    if (index < 0)
        return meta->className();
    const QMetaProperty property = meta->property(index);
    const int number = property.read(holder).toInt();
    const QMetaEnum values = property.enumerator();
    // The key is null for a number outside the enumeration, and for a property that is no
    // enumeration: a plain 3 in a class C reads "C::value ? (3)".
    const char* key = values.isValid() ? values.valueToKey(number) : nullptr;
    return std::string(meta->className()) + "::" + (values.isValid() ? values.name() : "value") + " "
        + (key ? key : "?") + " (" + std::to_string(number) + ")";
}

} // namespace

std::string describeValue(const QVariant& value)
{
    if (QMetaType::typeFlags(value.userType()) & QMetaType::PointerToQObject)
        return describeHolder(value.value<QObject*>());
    // typeName() can be null for an invalid QVariant, and std::string must not be built from a
    // null pointer.
    return std::string(value.typeName() ? value.typeName() : "invalid") + " "
        + value.toString().toStdString();
}

void printAlgorithm(std::ostream& out, const AlgorithmDescriptor& descriptor)
{
    out << "algorithm " << printableText(descriptor.id.toStdString()) << ": \""
        << printableText(descriptor.title.toStdString()) << "\"\n";
    for (const AlgorithmParameter& parameter : descriptor.parameters) {
        out << "  " << printableText(parameter.name.toStdString()) << " = "
            << printableText(describeValue(parameter.value));
        if (!parameter.description.isEmpty())
            out << "  -- " << printableText(parameter.description.toStdString());
        out << '\n';
    }
}

void printDriver(std::ostream& out, const Lumbra::Drivers::DriverInfo& info)
{
    out << "driver " << printableText(info.id) << ": device \"" << printableText(info.device.name) << "\", bed "
        << info.device.bedWidth << " x " << info.device.bedHeight << " mm\n";
    for (const auto& [key, value] : info.defaultSettings)
        out << "  " << printableText(key) << " = " << printableText(value) << '\n';
}

} // namespace host
