// Where layout items read the keyboard modifiers from while they are moved
// (Shift snaps to the grid). Replaceable, so tests can hold a key without a
// keyboard.
#pragma once

#include <Qt>

#include <functional>

// The modifiers held now, from the installed source.
Qt::KeyboardModifiers currentKeyboardModifiers();

// Installs `source`; an empty function restores the application's own
// QGuiApplication::keyboardModifiers.
void setKeyboardModifiersSource(std::function<Qt::KeyboardModifiers()> source);
