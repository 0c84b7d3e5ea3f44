// The replaceable information message of the layout.
#include "items/InformationMessage.h"

#include <QMessageBox>

namespace {

// Hands each message to the stored function if one is set and to a message box otherwise; the
// function-local static is created on first use, so the order of static initialisation does not
// matter.
InformationMessageSink& installedSink()
{
    static InformationMessageSink sink;
    return sink;
}

} // namespace

void showInformationMessage(QWidget* parent, const QString& title, const QString& text)
{
    const auto& sink = installedSink();
    if (sink) {
        sink(parent, title, text);
        return;
    }
    QMessageBox::information(parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void setInformationMessageSink(InformationMessageSink sink)
{
    installedSink() = std::move(sink);
}
