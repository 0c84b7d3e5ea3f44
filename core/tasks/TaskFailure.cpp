// Naming the exceptions of background tasks.
#include "tasks/TaskFailure.h"

#include <QDebug>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// Turns whatever a task threw into readable text and carries that text between threads as a
// QException. The demangler's buffer comes from malloc and is released with free; if demangling
// fails, the raw type name is used.
QString demangled(const std::type_info& type)
{
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type.name());
}

} // namespace

TaskFailure::TaskFailure(QString description)
    : text(std::move(description))
    , utf8(text.toUtf8())
{
}

void TaskFailure::raise() const
{
    // Throws a copy with the full type; the inherited version would throw a bare QException and
    // lose the text.
    throw *this;
}

TaskFailure* TaskFailure::clone() const
{
    return new TaskFailure(*this);
}

const char* TaskFailure::what() const noexcept
{
    return utf8.constData();
}

QString TaskFailure::description() const
{
    return text;
}

QString describeCurrentException()
{
    try {
        // Rethrows the current exception to sort it by type. The derived classes must be caught
        // before std::exception, which would otherwise take them too. A std::runtime_error("disk
        // full") gives "std::runtime_error: disk full", a thrown int gives "int".
        throw;
    } catch (const TaskFailure& failure) {
        return failure.description();
    } catch (const QUnhandledException&) {
        return QStringLiteral("QUnhandledException");
    } catch (const std::exception& error) {
        return demangled(typeid(error)) + QStringLiteral(": ") + QString::fromUtf8(error.what());
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type ? demangled(*type) : QStringLiteral("an exception of unknown type");
    }
}

QString reportCurrentFailure(const char* owner)
{
    const QString description = describeCurrentException();
    qDebug().noquote() << QString::fromUtf8(owner) + QStringLiteral(": the task failed:") << description;
    return description;
}
