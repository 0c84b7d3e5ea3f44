// Collects the Qt debug messages written while an instance lives, so tests can
// check the failure lines the code writes. Create and destroy captures on
// one thread; messages may come from any.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

class DebugMessageCapture {
public:
    DebugMessageCapture()
    {
        m_outer = instance();
        instance() = this;
        m_previous = qInstallMessageHandler(&DebugMessageCapture::handle);
    }
    ~DebugMessageCapture()
    {
        qInstallMessageHandler(m_previous);
        instance() = m_outer;
    }
    DebugMessageCapture(const DebugMessageCapture&) = delete;
    DebugMessageCapture& operator=(const DebugMessageCapture&) = delete;

    QStringList messages() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    int count(const QString& text) const { return messages().count(text); }

private:
    static DebugMessageCapture*& instance()
    {
        static DebugMessageCapture* current = nullptr;
        return current;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (DebugMessageCapture* capture = instance()) {
            const std::lock_guard<std::mutex> lock(capture->m_mutex);
            capture->m_messages.append(message);
        }
    }

    // A standard mutex, so ThreadSanitizer sees the locking.
    mutable std::mutex m_mutex;
    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
    DebugMessageCapture* m_outer = nullptr; // captures nest; the innermost collects
};
