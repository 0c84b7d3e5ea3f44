// The progress line with standard error on a pipe and on a pseudo-terminal:
// the form is chosen from the real descriptor, and the bytes are read from
// the other end as a log or a terminal gets them.
#include "ProgressLine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

using host::ProgressLine;

namespace {

// Standard error sent to `fd` while the object lives.
class StandardErrorTo {
public:
    explicit StandardErrorTo(int fd)
        : saved(::dup(STDERR_FILENO))
    {
        std::cerr.flush();
        ::dup2(fd, STDERR_FILENO);
    }
    ~StandardErrorTo()
    {
        std::cerr.flush();
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }

private:
    int saved;
};

// What has arrived at `fd`, reading until nothing more comes for 200 ms.
std::string drain(int fd)
{
    std::string text;
    char buffer[4096];
    pollfd entry{fd, POLLIN, 0};
    while (::poll(&entry, 1, 200) == 1) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, std::size_t(n));
    }
    return text;
}

// `text` with each stage time "done in S.SS s" written "done in T s", so
// that it can be compared whole; an ill-formed time is left as it is.
std::string withTimesHidden(const std::string& text)
{
    const std::string mark = "done in ";
    std::string result;
    std::size_t at = 0;
    for (std::size_t found = text.find(mark); found != std::string::npos; found = text.find(mark, at)) {
        std::size_t end = found + mark.size();
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        const bool wellFormed = end > found + mark.size() && text.compare(end, 1, ".") == 0 && end + 3 <= text.size()
            && std::isdigit(static_cast<unsigned char>(text[end + 1]))
            && std::isdigit(static_cast<unsigned char>(text[end + 2])) && text.compare(end + 3, 2, " s") == 0;
        const std::size_t next = wellFormed ? end + 5 : found + mark.size();
        result += text.substr(at, found - at) + (wellFormed ? "done in T s" : mark);
        at = next;
    }
    return result + text.substr(at);
}

// Two stages as the engrave road runs them, through standard error.
void runStages()
{
    ProgressLine progress(std::cerr, ProgressLine::formFor(STDERR_FILENO));
    progress.startStage("nesting");
    for (int percent : {0, 10, 10, 50, 120})
        progress.update(percent);
    progress.startStage("sending");
    progress.updater()(40);
    progress.finishStage();
    progress.update(70); // no stage: nothing
    progress.startStage("planning");
    // finished by the destructor, without any update
}

} // namespace

TEST(ProgressLine, OnAPipePrintsProgressLinesAndEachStageTime)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_EQ(ProgressLine::formFor(ends[1]), ProgressLine::Form::Lines);
    {
        StandardErrorTo pipe(ends[1]);
        runStages();
    }
    ::close(ends[1]);
    const std::string text = drain(ends[0]);
    ::close(ends[0]);
    EXPECT_EQ(withTimesHidden(text), "progress: 0%\nprogress: 10%\nprogress: 50%\nprogress: 100%\n"
                                     "nesting: done in T s\n"
                                     "progress: 40%\n"
                                     "sending: done in T s\n"
                                     "planning: done in T s\n");
}

TEST(ProgressLine, OnATerminalRedrawsOneLineInPlace)
{
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ProgressLine::formFor(slave), ProgressLine::Form::InPlace);
    {
        StandardErrorTo terminal(slave);
        runStages();
    }
    const std::string text = drain(master);
    ::close(slave);
    ::close(master);
    EXPECT_EQ(text.find("progress:"), std::string::npos) << text;
    // The terminal turns each line feed into CR LF.
    const std::string bar10 = "[###" + std::string(27, '.') + "]";
    const std::string bar50 = "[" + std::string(15, '#') + std::string(15, '.') + "]";
    const std::string bar100 = "[" + std::string(30, '#') + "]";
    const std::string restart = "\r\x1B[K";
    const std::string expected = restart + "nesting   0% [" + std::string(30, '.') + "]" + restart + "nesting  10% "
        + bar10 + restart + "nesting  50% " + bar50 + restart + "nesting 100% " + bar100 + restart
        + "nesting: done in T s\r\n" + restart + "sending  40% [############" + std::string(18, '.') + "]" + restart
        + "sending: done in T s\r\n"
          "planning: done in T s\r\n";
    EXPECT_EQ(withTimesHidden(text), expected) << ::testing::PrintToString(text);
}

// Another's text on the terminal (Qt's messages) starts on a line of its
// own: the bar is erased first and drawn again at the next update, also at
// the same percent; a line that is only printing lines is left alone.
TEST(ProgressLine, OtherOutputOnTheTerminalStartsOnALineOfItsOwn)
{
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    {
        StandardErrorTo terminal(slave);
        ProgressLine logged(std::cerr, ProgressLine::Form::Lines);
        ProgressLine progress(std::cerr, ProgressLine::Form::InPlace);
        progress.startStage("nesting");
        progress.update(50);
        ProgressLine::writeOtherOutput([] { std::cerr << "Creating NFP failed.\n"; });
        ProgressLine::writeOtherOutput([] {}); // nothing drawn: nothing to erase
        progress.update(50);
    }
    ProgressLine::writeOtherOutput([] {}); // no line: nothing happens
    const std::string text = drain(master);
    ::close(slave);
    ::close(master);
    const std::string bar50 = "[" + std::string(15, '#') + std::string(15, '.') + "]";
    const std::string restart = "\r\x1B[K";
    EXPECT_EQ(withTimesHidden(text), restart + "nesting  50% " + bar50 + restart + "Creating NFP failed.\r\n" + restart
                                         + "nesting  50% " + bar50 + restart + "nesting: done in T s\r\n")
        << ::testing::PrintToString(text);
}

// Qt's messages come from the no-fit polygons' worker threads while the
// calling thread redraws the bar: no message may land between the erasing
// and its own text, after a bar drawn in between.
TEST(ProgressLine, OtherOutputFromAnotherThreadNeverFollowsTheBar)
{
    std::ostringstream out;
    std::atomic<bool> updating{true};
    std::atomic<int> written{0};
    {
        ProgressLine progress(out, ProgressLine::Form::InPlace);
        progress.startStage("no-fit polygons");
        std::thread messages([&] {
            // Until the updates are over (or 100 000 messages at the most).
            while (updating && written < 100000) {
                ProgressLine::writeOtherOutput([&out] { out << "Creating NFP failed.\n"; });
                ++written;
            }
        });
        for (int round = 0; round < 200; ++round) {
            for (int percent = 0; percent <= 100; ++percent)
                progress.update(percent);
        }
        updating = false;
        messages.join();
    }
    const std::string text = out.str();
    const std::string message = "Creating NFP failed.";
    int seen = 0;
    for (std::size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1)) {
        ++seen;
        ASSERT_TRUE(at >= 4 && (text.compare(at - 4, 4, "\r\x1B[K") == 0 || text[at - 1] == '\n'))
            << ::testing::PrintToString(text.substr(at < 60 ? 0 : at - 60, 80));
    }
    EXPECT_EQ(seen, written);
}

TEST(ProgressLine, AStoppedStageSaysSoWithItsTime)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
        StandardErrorTo pipe(ends[1]);
        ProgressLine progress(std::cerr, ProgressLine::Form::Lines);
        progress.startStage("sending");
        progress.update(30);
        progress.stopStage();
        progress.stopStage(); // no stage: nothing
    }
    ::close(ends[1]);
    const std::string text = drain(ends[0]);
    ::close(ends[0]);
    EXPECT_EQ(text.rfind("progress: 30%\nsending: stopped after ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 3), " s\n") << text;
    EXPECT_EQ(text.find("done in"), std::string::npos) << text;
}

TEST(ProgressLine, AFileIsNoTerminal)
{
    char name[] = "/tmp/progress-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ProgressLine::formFor(fd), ProgressLine::Form::Lines);
    ::close(fd);
    ::unlink(name);
}
