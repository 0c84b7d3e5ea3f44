// Drawing the progress of a stage as a bar or as lines.
#include "ProgressLine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace host {
namespace {

constexpr int kBarWidth = 30;
// Carriage return, then clear to the end of the line.
const char* const kRestartLine = "\r\x1B[K";

// The division rounds down, so 42 % fills 42 * 30 / 100 = 12 cells and leaves 18 dots, and the
// last cell fills only at 100. The range 0 to 100 must hold, since a negative count would turn
// into a huge std::size_t; update clamps before calling.
std::string bar(int percent)
{
    const int filled = percent * kBarWidth / 100;
    return "[" + std::string(std::size_t(filled), '#') + std::string(std::size_t(kBarWidth - filled), '.') + "]";
}

std::string secondsText(std::chrono::steady_clock::duration elapsed)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::chrono::duration<double>(elapsed).count());
    return text;
}

// The in-place line that writeOtherOutput erases.
std::mutex activeMutex;
ProgressLine* active = nullptr;

} // namespace

ProgressLine::Form ProgressLine::formFor(int fd)
{
    return ::isatty(fd) == 1 ? Form::InPlace : Form::Lines;
}

void ProgressLine::writeOtherOutput(const std::function<void()>& write)
{
    // Held until the text is out, so the destructor, which needs this mutex first, cannot end the
    // line meanwhile. The order is activeMutex, then the line's own mutex; taking them the other
    // way round could deadlock.
    std::lock_guard<std::mutex> registry(activeMutex);
    if (active == nullptr) {
        write();
        return;
    }
    // Held while the text is written: an update from another thread would
    // otherwise draw the bar again between the erasing and the text.
    std::lock_guard<std::mutex> lock(active->mutex);
    active->clearLocked();
    write();
}

ProgressLine::ProgressLine(std::ostream& out, Form form)
    : out(out), form(form)
{
    if (form == Form::InPlace) {
        std::lock_guard<std::mutex> registry(activeMutex);
        active = this;
    }
}

ProgressLine::~ProgressLine()
{
    {
        std::lock_guard<std::mutex> registry(activeMutex);
        // A line made later may have taken the place, and its entry must stay.
        if (active == this)
            active = nullptr;
    }
    finishStage();
}

void ProgressLine::startStage(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex);
    finishLocked();
    stage = name;
    staged = true;
    // Lies outside 0 to 100, so even a first update of 0 differs from it and is drawn.
    shown = -1;
    started = std::chrono::steady_clock::now();
}

void ProgressLine::update(int percent)
{
    std::lock_guard<std::mutex> lock(mutex);
    percent = std::clamp(percent, 0, 100);
    if (!staged || percent == shown)
        return;
    shown = percent;
    if (form == Form::Lines) {
        out << "progress: " << percent << "%\n";
    } else {
        // Clamping keeps the figure to four characters and the NUL; the padding to three digits
        // keeps the bar in its column.
        char figure[8];
        std::snprintf(figure, sizeof figure, "%3d%%", percent);
        out << kRestartLine << stage << ' ' << figure << ' ' << bar(percent);
    }
    out.flush();
}

void ProgressLine::finishStage()
{
    std::lock_guard<std::mutex> lock(mutex);
    finishLocked();
}

void ProgressLine::stopStage()
{
    std::lock_guard<std::mutex> lock(mutex);
    finishLocked(": stopped after ");
}

std::function<void(int)> ProgressLine::updater()
{
    // Captures the bare pointer, so the function must not be called after this line is destroyed.
    return [this](int percent) { update(percent); };
}

void ProgressLine::clearLocked()
{
    if (!staged || shown < 0)
        return;
    out << kRestartLine;
    out.flush();
    // Makes the next update redraw the bar even when the percentage has not changed.
    shown = -1;
}

void ProgressLine::finishLocked(const char* ending)
{
    if (!staged)
        return;
    // A later finish, such as the destructor's after stopStage, then prints nothing.
    staged = false;
    if (form == Form::InPlace && shown >= 0)
        out << kRestartLine;
    out << stage << ending << secondsText(std::chrono::steady_clock::now() - started) << " s\n";
    out.flush();
}

} // namespace host
