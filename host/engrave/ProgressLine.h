// The progress of the host's long stages (no-fit polygons, placement,
// rasterizing, sending): on a terminal one line that is redrawn in place,
// elsewhere the "progress: N%" lines that logs and tests read; each stage
// ends with a line giving its time.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>

namespace host {

class ProgressLine {
public:
    enum class Form {
        InPlace, // "\r<stage>  42% [#####.....]" redrawn; for a terminal
        Lines,   // "progress: 42%" lines; for pipes and files
    };

    // InPlace when `fd` is a terminal (isatty), else Lines.
    static Form formFor(int fd);

    // Erases the bar of the in-place line drawn now, if there is one, and
    // calls `write`, which writes text of others to the same terminal (Qt's
    // messages), before the bar can be drawn again, so that text starts on
    // a line of its own; the bar comes back at the next update. Safe from
    // any thread; `write` must not update a progress line.
    static void writeOtherOutput(const std::function<void()>& write);

    // Writes to `out` (not owned; it must outlive this object). An InPlace
    // line is the one writeOtherOutput erases while it lives (the last
    // made, when there are several).
    ProgressLine(std::ostream& out, Form form);
    // Finishes a stage still open.
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Finishes a stage still open, then starts `name` at 0 % (printing
    // nothing until the first update).
    void startStage(const std::string& name);

    // Shows `percent` (limited to 0 to 100) when it differs from the last
    // value shown. Nothing without a stage. Safe from any thread.
    void update(int percent);

    // Ends the stage with "<name>: done in S.SS s" on a line of its own (in
    // place of the bar on a terminal). Nothing without a stage.
    void finishStage();

    // Ends the stage with "<name>: stopped after S.SS s", for a stage that
    // failed. Nothing without a stage.
    void stopStage();

    // update() as a function, for callbacks such as a bed's progress.
    std::function<void(int)> updater();

private:
    void finishLocked(const char* ending = ": done in ");
    void clearLocked();

    std::ostream& out;
    const Form form;
    std::mutex mutex;
    std::string stage;
    bool staged = false;
    int shown = -1;
    std::chrono::steady_clock::time_point started;
};

} // namespace host
