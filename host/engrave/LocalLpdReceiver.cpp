// The local LPD receiver: one asynchronous session per connection on the
// receiver's own I/O thread, each wait of a session bounded by a timer.
#include "LocalLpdReceiver.h"

#include "SpoolFile.h"

#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

namespace host {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

// Accepts LPD connections on the loopback address and keeps each received job as a data file and a
// control file in one folder. One I/O thread runs the accept loop and all session handlers, so a
// session's own fields need no lock. A session goes from readCommand through onCommand to a file
// transfer and back to readCommand, sending its next reply or read from the handler of the last
// one. Finished jobs, problems and counts pass to other threads through the receiver's record
// methods, under its mutex.
constexpr char kAcknowledge = 0;
constexpr char kRefuse = 1;
constexpr std::size_t kReadBytes = 64 * 1024;
constexpr std::size_t kMaxJobNumberDigits = 18;

// A file subcommand: 0x02 or 0x03, then "<length> <name>" and a line feed.
struct FileAnnouncement {
    std::uint64_t length = 0;
    std::string name;
};

// For the byte 3 followed by "125 dfA7box" and a line feed, the length is 125 and the name
// "dfA7box". Needs a line of at least two bytes, which the command byte and the line feed provide.
std::optional<FileAnnouncement> parseAnnouncement(const std::string& line)
{
    // line holds the command byte and ends with the line feed.
    const std::string fields = line.substr(1, line.size() - 2);
    const std::size_t blank = fields.find(' ');
    // At most 19 digits are let through, and 10^19 - 1 still fits an unsigned 64-bit length. An
    // empty length or an empty name is refused as well.
    if (blank == 0 || blank == std::string::npos || blank > 19 || blank + 1 == fields.size())
        return std::nullopt;
    FileAnnouncement announcement;
    for (std::size_t k = 0; k < blank; ++k) {
        if (fields[k] < '0' || fields[k] > '9')
            return std::nullopt;
        announcement.length = announcement.length * 10 + std::uint64_t(fields[k] - '0');
    }
    announcement.name = fields.substr(blank + 1);
    return announcement;
}

// An empty text does not count as a number, so callers can use an empty string for "no number
// found".
bool isDigits(const std::string& text)
{
    return !text.empty() && text.size() <= kMaxJobNumberDigits
        && text.find_first_not_of("0123456789") == std::string::npos;
}

// The job number inside an announced name "cfA<number><host>": exact when
// the host is known from the control file, else the leading digits.
std::string jobNumberOf(const std::string& name, const std::string& host)
{
    if (name.size() <= 3)
        return {};
    const std::string rest = name.substr(3);
    // A host may begin with digits: in "dfA0017box" the host "7box" leaves the number 001, while
    // the leading digits alone would give 0017.
    if (!host.empty() && rest.size() > host.size()
        && rest.compare(rest.size() - host.size(), host.size(), host) == 0) {
        const std::string number = rest.substr(0, rest.size() - host.size());
        if (isDigits(number))
            return number;
    }
    // When all of the rest is digits this is npos, and substr then takes the whole text.
    const std::size_t digits = rest.find_first_not_of("0123456789");
    const std::string leading = rest.substr(0, digits);
    return isDigits(leading) ? leading : std::string();
}

// The host of a control file's "H" line, or empty.
std::string controlFileHost(const std::string& controlFile)
{
    std::size_t at = 0;
    while (at < controlFile.size()) {
        // The last line may lack its line feed; the minimum then ends it with the file and lets
        // the loop finish.
        const std::size_t end = std::min(controlFile.find('\n', at), controlFile.size());
        if (controlFile[at] == 'H')
            return controlFile.substr(at + 1, end - at - 1);
        at = end + 1;
    }
    return {};
}

} // namespace

// One connection, owned by the handlers of its pending operations through shared_from_this. When
// the last of these is gone the session is destroyed, so each new asynchronous operation must
// capture `self`.
class LocalLpdReceiver::Session : public std::enable_shared_from_this<Session> {
public:
    Session(LocalLpdReceiver& receiver, tcp::socket socket, int number)
        : receiver(receiver), socket(std::move(socket)), timer(receiver.io), number(number)
    {
    }

    // Runs however the session ended, which makes it the one place where ended connections are
    // counted. The receiver's mutex and condition variable must still exist at that point.
    ~Session() { receiver.recordEndedConnection(); }

    void start() { readCommand(); }

private:
    using Sink = std::function<bool(const char* data, std::size_t size)>;

    // Every wait is one asynchronous operation with the timer armed; when it
    // fires first, closing the socket ends the operation. A timer that
    // expired while its wait was ending finds its number outdated.
    void arm(std::chrono::milliseconds timeout)
    {
        // If this wait gets number 5, disarm moves the count to 6, and a handler of wait 5 that
        // was already queued returns without touching the socket.
        const unsigned wait = ++waitNumber;
        timer.expires_after(timeout);
        timer.async_wait([self = shared_from_this(), wait](const error_code& error) {
            if (error || wait != self->waitNumber)
                return;
            // Set before the close, so that the operation the close aborts is reported as a
            // time-out and not as a connection error.
            self->timedOut = true;
            error_code ignored;
            self->socket.close(ignored);
        });
    }

    void disarm()
    {
        // Cancelling cannot call back a handler that is already queued, so the number has to
        // change as well.
        ++waitNumber;
        timer.cancel();
    }

    std::string prefix() const { return "connection " + std::to_string(number) + ": "; }

    // Ends the session; the job in progress (if any) is dropped.
    void fail(const std::string& problem)
    {
        disarm();
        // Remembered before dropJob clears inJob, since the problem line depends on it.
        const bool hadJob = inJob;
        dropJob();
        receiver.recordProblem(prefix() + problem + (hadJob ? "; the job was dropped" : ""));
        error_code ignored;
        socket.close(ignored);
    }

    void failOnError(const error_code& error, const std::string& during)
    {
        // Must be tested first: after a time-out the error only says that the operation was
        // aborted.
        if (timedOut)
            fail("no bytes came for " + std::to_string(receiver.limits.stepTimeout.count()) + " ms " + during);
        else if (error == asio::error::eof)
            fail("the peer closed the connection " + during);
        else
            fail("the connection failed " + during + ": " + error.message());
    }

    void end()
    {
        disarm();
        error_code ignored;
        socket.close(ignored);
    }

    void readCommand()
    {
        // Between jobs a peer may keep the connection open for a long time.
        arm(inJob ? receiver.limits.stepTimeout : receiver.limits.idleTimeout);
        // The read may take in bytes beyond the line feed. They stay in `pending` for the next
        // command or the start of a file. A full buffer without a line feed ends with not_found.
        asio::async_read_until(socket, asio::dynamic_buffer(pending, receiver.limits.maxCommandBytes), '\n',
                               [self = shared_from_this()](const error_code& error, std::size_t length) {
                                   self->disarm();
                                   self->onCommand(error, length);
                               });
    }

    void onCommand(const error_code& error, std::size_t length)
    {
        // The connection itself is still fine in this case, so it is told apart before the tests
        // for a peer that left.
        if (error == asio::error::not_found)
            return fail("a command line longer than " + std::to_string(receiver.limits.maxCommandBytes) + " bytes");
        // Between jobs, a peer that leaves or stays away is no fault.
        if (error && !inJob && (timedOut || (error == asio::error::eof && pending.empty())))
            return end();
        if (error)
            return failOnError(error, inJob ? "while waiting for the next subcommand" : "in the middle of a command");
        // The line includes its line feed, so it is never empty and line[0] can be read below.
        const std::string line = pending.substr(0, length);
        pending.erase(0, length);
        if (!inJob)
            return startJob(line);
        switch (line[0]) {
        // Abort: the job is dropped but the connection stays, and the peer must send a receive-job
        // command before it can announce files again.
        case '\x01':
            dropJob();
            // The plain `this` is valid because the handler in reply holds `self` while it calls
            // the continuation.
            return reply(kAcknowledge, [this] { readCommand(); });
        case '\x02':
            return announced(line, true);
        case '\x03':
            return announced(line, false);
        default:
            return refuse("an unknown subcommand byte " + std::to_string(int(static_cast<unsigned char>(line[0]))));
        }
    }

    void startJob(const std::string& line)
    {
        // Only the command byte is looked at; the queue name that follows it in LPD has no effect.
        if (line[0] != '\x02')
            return refuse("an unsupported command byte " + std::to_string(int(static_cast<unsigned char>(line[0])))
                          + " (only receive-job, 2, is served)");
        inJob = true;
        reply(kAcknowledge, [this] { readCommand(); });
    }

    void announced(const std::string& line, bool controlFile)
    {
        const std::optional<FileAnnouncement> announcement = parseAnnouncement(line);
        const char* kind = controlFile ? "control file" : "data file";
        if (!announcement)
            return refuse(std::string("a malformed ") + kind + " subcommand");
        const std::uint64_t limit =
            controlFile ? receiver.limits.maxControlFileBytes : receiver.limits.maxDataFileBytes;
        // Checked before the acknowledgement, so a file that is too long is refused before its
        // transfer is agreed to.
        if (announcement->length > limit)
            return refuse(std::string("a ") + kind + " of " + std::to_string(announcement->length)
                          + " bytes, more than the " + std::to_string(limit) + " accepted");
        if (controlFile)
            return receiveControlFile(*announcement);
        receiveDataFile(*announcement);
    }

    void receiveControlFile(const FileAnnouncement& announcement)
    {
        controlBytes.clear();
        // Copied because `announcement` refers to a local of announced, which is gone by the time
        // the reply has been sent.
        const std::uint64_t length = announcement.length;
        const std::string name = announcement.name;
        reply(kAcknowledge, [this, length, name] {
            // One byte more than announced, for the NUL that follows the file. Even an empty
            // control file therefore delivers a byte, and back() below has something to read.
            readExactly(length + 1, [this](const char* data, std::size_t size) {
                controlBytes.append(data, size);
                return true;
            }, "while the control file came in", [this, name] {
                if (controlBytes.back() != '\0')
                    return fail("the control file was not followed by its NUL byte");
                controlBytes.pop_back();
                controlReceived = true;
                // The host has to be known before the job number is settled, because jobNumberOf
                // uses it to find where the number ends.
                host = controlFileHost(controlBytes);
                settleJobNumber(name);
                reply(kAcknowledge, [this] { afterFile(); });
            });
        });
    }

    void receiveDataFile(const FileAnnouncement& announcement)
    {
        // Comes before the spool file is made, as the file is named by this number.
        settleJobNumber(announcement.name);
        dataFile = std::make_unique<SpoolFile>(receiver.outputFolder, QString::fromStdString("job-" + jobNumber + ".df"));
        // The error text is copied into the message before refuse releases dataFile.
        if (!dataFile->isOpen())
            return refuse("a data file that cannot be kept: " + dataFile->errorText().toStdString());
        dataBytes = announcement.length;
        reply(kAcknowledge, [this] {
            receiver.recordDataFileStart(dataBytes);
            readExactly(dataBytes,
                        [this](const char* data, std::size_t size) {
                            // Counted before the write, so the figure shows bytes received,
                            // including a piece that then cannot be written.
                            receiver.recordDataBytes(size);
                            return dataFile->write(data, size);
                        },
                        "while the data file came in", [this] {
                            dataReceived = true;
                            afterFile();
                        });
        });
    }

    // The job number both files of the job are named by, fixed by the first
    // file announced.
    void settleJobNumber(const std::string& name)
    {
        // The second file's name is not looked at, so both files share one number even if their
        // names disagree.
        if (!jobNumber.empty())
            return;
        // When the data file is announced first, `host` is still empty and the leading digits
        // decide.
        jobNumber = jobNumberOf(name, host);
        if (jobNumber.empty())
            jobNumber = receiver.nextSequenceNumber();
    }

    // The two files may come in either order; whichever is second completes the job. Reading goes
    // on in both cases, for the other file or for another job on the same connection.
    void afterFile()
    {
        if (controlReceived && dataReceived)
            completeJob();
        readCommand();
    }

    void completeJob()
    {
        // The control file is only opened now, when both files are in; until then its content
        // waits in controlBytes.
        SpoolFile control(receiver.outputFolder, QString::fromStdString("job-" + jobNumber + ".cf"));
        ReceivedJob job;
        job.number = jobNumber;
        job.dataFilePath = dataFile->path();
        job.controlFilePath = control.path();
        job.dataFileBytes = dataBytes;
        // The data file first: a control file never names a file that is not there.
        const bool kept = control.isOpen() && dataFile->commit()
            && control.write(controlBytes.data(), controlBytes.size()) && control.commit();
        // The chain above stops at the first failure, so a data file that cannot be committed
        // leaves the control file unwritten. The control file's error is reported if it has one,
        // else the data file's.
        if (kept)
            receiver.recordJob(job);
        else
            receiver.recordProblem(prefix() + "job " + jobNumber + " was received but not kept: "
                                   + (control.errorText().isEmpty() ? dataFile->errorText() : control.errorText())
                                         .toStdString());
        // Comes last, since the lines above still need the job number and the data file's error
        // text.
        dropJob();
    }

    // Leaves `pending` alone: bytes already read there may belong to the next command.
    void dropJob()
    {
        inJob = controlReceived = dataReceived = false;
        controlBytes.clear();
        dataFile.reset();
        dataBytes = 0;
        jobNumber.clear();
        host.clear();
    }

    // Hands `count` bytes to `sink` (those already read first), waiting at
    // most the step time-out for each read; then `done`. A sink that fails
    // ends the session.
    void readExactly(std::uint64_t count, Sink sink, std::string during, std::function<void()> done)
    {
        // With 100 bytes wanted and 30 in `pending`, the sink gets those 30 and readRest waits for
        // the other 70. The minimum is taken in 64 bits before the value is narrowed.
        const std::size_t buffered = std::size_t(std::min<std::uint64_t>(count, pending.size()));
        if (buffered > 0 && !sink(pending.data(), buffered))
            return fail(keepingProblem());
        // Removes only what was handed on, so anything after the file stays for the next command.
        pending.erase(0, buffered);
        readRest(count - buffered, count, std::move(sink), std::move(during), std::move(done));
    }

    void readRest(std::uint64_t remaining, std::uint64_t total, Sink sink, std::string during,
                  std::function<void()> done)
    {
        // Covers an empty file and one that was wholly buffered: no read is started and `done`
        // runs at once.
        if (remaining == 0)
            return done();
        // Never larger than what is left of the file, so a read cannot swallow the start of the
        // next command.
        chunk.resize(std::size_t(std::min<std::uint64_t>(remaining, kReadBytes)));
        // Armed anew for each read, so the limit applies to a silence and not to the whole
        // transfer: a slow file may take longer in total.
        arm(receiver.limits.stepTimeout);
        socket.async_read_some(
            asio::buffer(chunk),
            [self = shared_from_this(), remaining, total, sink = std::move(sink), during = std::move(during),
             done = std::move(done)](const error_code& error, std::size_t length) mutable {
                self->disarm();
                if (error) {
                    const std::uint64_t got = total - remaining;
                    return self->failOnError(error, during + " (" + std::to_string(got) + " of "
                                                        + std::to_string(total) + " bytes)");
                }
                if (!sink(self->chunk.data(), length))
                    return self->fail(self->keepingProblem());
                // Called from the handler of a finished read, so a long file does not nest these
                // calls on the stack. The callbacks are moved along from read to read.
                self->readRest(remaining - length, total, std::move(sink), std::move(during), std::move(done));
            });
    }

    // Only the data file's sink can fail.
    std::string keepingProblem() const
    {
        return "the data file cannot be kept: " + (dataFile ? dataFile->errorText().toStdString() : std::string());
    }

    void reply(char byte, std::function<void()> next)
    {
        // Kept in a member because the asynchronous write reads the byte after this method has
        // returned.
        replyByte = byte;
        arm(receiver.limits.stepTimeout);
        asio::async_write(socket, asio::buffer(&replyByte, 1),
                          [self = shared_from_this(), next = std::move(next)](const error_code& error, std::size_t) {
                              self->disarm();
                              if (error)
                                  return self->failOnError(error, "while the acknowledgement was sent");
                              next();
                          });
    }

    // Answers with the refusal byte and ends the session.
    void refuse(const std::string& problem)
    {
        const bool hadJob = inJob;
        // The job goes before the refusal is sent; if that write fails, the second problem line
        // does not report a dropped job again.
        dropJob();
        receiver.recordProblem(prefix() + "refused " + problem + (hadJob ? "; the job was dropped" : ""));
        reply(kRefuse, [this] { end(); });
    }

    // A plain reference: the receiver has to outlive each of its sessions.
    LocalLpdReceiver& receiver;
    tcp::socket socket;
    asio::steady_timer timer;
    const int number;
    unsigned waitNumber = 0;
    // Never reset, as the socket is closed once it is set.
    bool timedOut = false;
    std::string pending; // read but not yet taken by the protocol
    // A member so that the memory stays valid until the read's handler has run; one read at a time
    // uses it.
    std::vector<char> chunk;
    char replyByte = 0;

    // True from an accepted receive-job command until dropJob. It chooses between the step and
    // idle time-outs and whether a line is read as a command or a subcommand.
    bool inJob = false;
    bool controlReceived = false;
    bool dataReceived = false;
    std::string controlBytes;
    std::string host;
    std::string jobNumber;
    // Held from the announcement of the data file until the job is completed or dropped.
    std::unique_ptr<SpoolFile> dataFile;
    std::uint64_t dataBytes = 0;
};

LocalLpdReceiver::LocalLpdReceiver(const QString& folder, LpdReceiverLimits limits)
    : outputFolder(QDir(folder).absolutePath()), limits(limits), acceptor(io)
{
    if (!QDir().mkpath(outputFolder) || !QFileInfo(outputFolder).isDir() || !QFileInfo(outputFolder).isWritable())
        throw std::runtime_error("cannot write to the folder " + outputFolder.toStdString());
    error_code error;
    // Port 0 lets the system choose a free port, and the loopback address admits only connections
    // from this machine.
    const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), 0);
    acceptor.open(endpoint.protocol(), error);
    // Each step runs only if those before it succeeded, so the exception below carries the first
    // error.
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error)
        throw std::runtime_error("cannot listen on 127.0.0.1: " + error.message());
    // The port is known only after bind, and is stored before the I/O thread starts.
    listeningPort = acceptor.local_endpoint().port();
    // The accept must be pending before the thread runs: without any work, io.run() would return
    // at once.
    acceptNext();
    worker = std::thread([this] { io.run(); });
}

LocalLpdReceiver::~LocalLpdReceiver()
{
    // Stops the loop without running the handlers still pending, so a job cut off here adds no
    // problem line. The join then makes sure that no handler uses the members while they are
    // destroyed.
    io.stop();
    worker.join();
}

void LocalLpdReceiver::acceptNext()
{
    acceptor.async_accept([this](const error_code& error, tcp::socket socket) {
        if (error)
            return;
        // Connections are numbered from 1, on the I/O thread alone. The session must be made as a
        // shared pointer for shared_from_this to work, and start() leaves a handler that keeps it
        // alive.
        std::make_shared<Session>(*this, std::move(socket), ++connectionCount)->start();
        // Accepts again right away, so several connections can be open side by side.
        acceptNext();
    });
}

std::vector<ReceivedJob> LocalLpdReceiver::jobs() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return completed;
}

// Returns after the time-out too, possibly with fewer than `count` jobs, so the caller has to look
// at the size. `count` covers all jobs since the receiver was made.
std::vector<ReceivedJob> LocalLpdReceiver::waitForJobs(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, timeout, [&] { return completed.size() >= count; });
    return completed;
}

std::vector<ReceivedJob> LocalLpdReceiver::waitForJobsOrProblem(std::size_t count, std::size_t problemsSeen,
                                                                std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex);
    // Only problems beyond `problemsSeen` end the wait: with 2 already seen, the third one does. A
    // caller takes that figure from problemCount before it starts a transfer.
    changed.wait_for(lock, timeout, [&] { return completed.size() >= count || problemLines.size() > problemsSeen; });
    return completed;
}

bool LocalLpdReceiver::waitForEndedConnections(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex);
    // False when the time-out passes first; the count runs from the receiver's construction.
    return changed.wait_for(lock, timeout, [&] { return endedConnections >= count; });
}

LpdTransfer LocalLpdReceiver::transfer() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return transferState;
}

std::vector<std::string> LocalLpdReceiver::problems() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return problemLines;
}

std::size_t LocalLpdReceiver::problemCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return problemLines.size();
}

void LocalLpdReceiver::recordJob(ReceivedJob job)
{
    std::lock_guard<std::mutex> lock(mutex);
    completed.push_back(std::move(job));
    // Wakes all waiters, because they may wait for different counts or conditions.
    changed.notify_all();
}

void LocalLpdReceiver::recordProblem(std::string line)
{
    std::lock_guard<std::mutex> lock(mutex);
    problemLines.push_back(std::move(line));
    changed.notify_all();
}

void LocalLpdReceiver::recordEndedConnection()
{
    std::lock_guard<std::mutex> lock(mutex);
    ++endedConnections;
    changed.notify_all();
}

// One record serves all connections: a new data file replaces the figures of the one before.
// Nobody is notified, as no wait looks at these figures.
void LocalLpdReceiver::recordDataFileStart(std::uint64_t announcedBytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    ++transferState.dataFilesStarted;
    transferState.announcedBytes = announcedBytes;
    transferState.receivedBytes = 0;
}

void LocalLpdReceiver::recordDataBytes(std::uint64_t count)
{
    std::lock_guard<std::mutex> lock(mutex);
    transferState.receivedBytes += count;
}

// Called from the sessions on the I/O thread, so the counter needs no lock. The prefix keeps these
// names apart from numbers taken from a peer, which are digits only.
std::string LocalLpdReceiver::nextSequenceNumber()
{
    return "seq" + std::to_string(++sequenceCount);
}

} // namespace host
