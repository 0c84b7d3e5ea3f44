// Where the layout shows information messages to the user (the "File Import"
// boxes of the item factory). Replaceable, so tests read the text without a
// modal box.
#pragma once

#include <QString>

#include <functional>

class QWidget;

using InformationMessageSink = std::function<void(QWidget* parent, const QString& title, const QString& text)>;

// Shows `text` under `title` through the installed sink; without one, as a
// modal QMessageBox::information with the button Ok and no default button.
void showInformationMessage(QWidget* parent, const QString& title, const QString& text);

// Installs `sink`; an empty function restores the message box.
void setInformationMessageSink(InformationMessageSink sink);
