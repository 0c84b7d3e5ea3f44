// The replaceable source of keyboard modifiers.
#include "items/KeyboardModifiers.h"

#include <QGuiApplication>

namespace {

// Answers modifier queries from a replaceable function held in a function-local static, which is
// created on first use.
std::function<Qt::KeyboardModifiers()>& installedSource()
{
    static std::function<Qt::KeyboardModifiers()> source;
    return source;
}

} // namespace

Qt::KeyboardModifiers currentKeyboardModifiers()
{
    const auto& source = installedSource();
    // The source is called on every query, so its answer may change during a move.
    return source ? source() : QGuiApplication::keyboardModifiers();
}

void setKeyboardModifiersSource(std::function<Qt::KeyboardModifiers()> source)
{
    installedSource() = std::move(source);
}
