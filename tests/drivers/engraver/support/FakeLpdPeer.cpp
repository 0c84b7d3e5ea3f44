// The scripted LPD receiver: plain POSIX sockets with poll() time-outs, so
// that every wait of a test is bounded.
#include "FakeLpdPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace enginetest {
namespace {

// Plays the server side of an LPD submission on a worker thread while the test drives the client.
// serve accepts the connection, serveConnection walks through the protocol steps, and answer takes
// the next scripted reply after each awaited step. Socket data comes in through receive, which
// appends it to pending for the protocol reader and to received for the test. The mutex guards
// received and the state the test can ask for or set; pending and the script position are used by
// the worker alone.
constexpr int kStepTimeoutMs = 5000;

int listenOnLoopback(unsigned short& port, int receiveBufferBytes = 0, int backlog = 4)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket() failed");
    // Set before listening so that the accepted connection inherits it and
    // the window it offers stays small from the start.
    if (receiveBufferBytes > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reports.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// The length a subcommand line announces: the decimal number after its
// command byte; 0 when there is none.
std::size_t announcedLength(const std::string& command)
{
    // Parsing stops at the first character that is not a digit, so a command byte followed by "87
    // name" gives 87.
    return command.size() < 2 ? 0 : std::strtoul(command.c_str() + 1, nullptr, 10);
}

bool waitReadable(int fd, int timeoutMs)
{
    pollfd entry{fd, POLLIN, 0};
    // A hang-up or socket error also counts as readable and shows up in the following call; a
    // time-out or failed poll gives false.
    return ::poll(&entry, 1, timeoutMs) == 1;
}

} // namespace

const std::string FakeLpdPeer::kClose = "<close>";
const std::string FakeLpdPeer::kSilent = "<silent>";
const std::string FakeLpdPeer::kAckThenStopReading = "<ack, then stop reading>";

FakeLpdPeer::FakeLpdPeer(std::vector<std::string> replies, DataFileReading reading)
    : script(std::move(replies))
    , dataFileReading(reading)
{
    // Listening begins before the thread starts, so port() is valid and a client can connect as
    // soon as the constructor returns.
    listener = listenOnLoopback(listeningPort, reading.receiveBufferBytes);
    worker = std::thread([this] { serve(); });
}

FakeLpdPeer::~FakeLpdPeer()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    // The worker polls the listener, so it must have ended before the descriptor is closed.
    worker.join();
    ::close(listener);
}

std::string FakeLpdPeer::transcript(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate also covers a worker that finished before this call. On a time-out the bytes
    // received so far are returned.
    finishedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return finished; });
    return received;
}

int FakeLpdPeer::connections() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return accepted;
}

bool FakeLpdPeer::clientClosed() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return closedByClient;
}

void FakeLpdPeer::serve()
{
    // Waits for the one connection in short slices so that the destructor
    // is never kept waiting by a test that did not connect.
    for (int waited = 0; waited < kStepTimeoutMs; waited += 50) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping)
                break;
        }
        if (!waitReadable(listener, 50))
            continue;
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            break;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++accepted;
        }
        serveConnection(connection);
        ::close(connection);
        break;
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Reached on every way out of the loop, even without a client, so that transcript does not
    // wait in vain.
    finished = true;
    finishedChanged.notify_all();
}

void FakeLpdPeer::serveConnection(int connection)
{
    // One submission after the other until the client closes; a refusal or
    // a scripted close ends the protocol.
    std::string command;
    for (;;) {
        if (!readLine(connection, command) || !answer(connection))
            return;
        if (!readLine(connection, command) || !answer(connection))
            return;
        // One byte more than announced, for the 0 byte that ends the control file: a length of 87
        // consumes 88 bytes.
        if (!readExactly(connection, announcedLength(command) + 1) || !answer(connection))
            return;
        if (!readLine(connection, command) || !answer(connection))
            return;
        // No reply follows the data file. A 0 byte sent after it stays unread by this step and
        // becomes the start of the next command line, whose content is not examined.
        if (!readExactly(connection, announcedLength(command), true))
            return;
    }
}

bool FakeLpdPeer::answer(int connection)
{
    const std::string bytes = nextReply();
    if (bytes == kClose)
        return false;
    if (bytes == kSilent) {
        // Ends when the client closes, on an error, or after one step time-out without data.
        while (receive(connection)) {
        }
        return false;
    }
    if (bytes == kAckThenStopReading) {
        ::send(connection, "", 1, MSG_NOSIGNAL);
        // With nobody reading, the receive buffer fills up and the client's sends eventually
        // stall, while the connection stays open.
        waitUntilStopped();
        return false;
    }
    ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // An empty reply has sent nothing and the protocol goes on, as it does after a leading 0 byte.
    if (bytes.empty() || bytes[0] == '\0')
        return true;
    // After a refusal only the recording goes on.
    while (receive(connection)) {
    }
    return false;
}

std::string FakeLpdPeer::nextReply()
{
    if (nextScripted < script.size())
        return script[nextScripted++];
    return std::string(1, '\0');
}

void FakeLpdPeer::waitUntilStopped()
{
    // Gives up after about 20 seconds (1000 slices of 20 ms) even if the peer is not destroyed.
    for (int waited = 0; waited < 4 * kStepTimeoutMs; waited += 20) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping)
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool FakeLpdPeer::receive(int connection, std::size_t limit)
{
    if (!waitReadable(connection, kStepTimeoutMs))
        return false;
    char buffer[65536];
    const ssize_t count = ::recv(connection, buffer, std::min(limit, sizeof buffer), 0);
    // Zero means an orderly close by the client; errors and time-outs leave the flag unset.
    if (count == 0) {
        std::lock_guard<std::mutex> lock(mutex);
        closedByClient = true;
    }
    if (count <= 0)
        return false;
    pending.append(buffer, static_cast<std::size_t>(count));
    std::lock_guard<std::mutex> lock(mutex);
    received.append(buffer, static_cast<std::size_t>(count));
    return true;
}

bool FakeLpdPeer::readLine(int connection, std::string& line)
{
    for (;;) {
        const std::size_t end = pending.find('\n');
        if (end != std::string::npos) {
            // The line keeps its newline. Bytes behind it stay in pending for the next step, as
            // one receive may bring several steps at once.
            line = pending.substr(0, end + 1);
            pending.erase(0, end + 1);
            return true;
        }
        if (!receive(connection))
            return false;
    }
}

bool FakeLpdPeer::readExactly(int connection, std::size_t count, bool dataFile)
{
    const DataFileReading pace = dataFile ? dataFileReading : DataFileReading{};
    // Bytes that arrived together with the command already count, so pauses and read limits apply
    // only to what is still to come.
    while (pending.size() < count) {
        if (pace.pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pace.pauseMs));
        if (!receive(connection, pace.bytesPerRead > 0 ? pace.bytesPerRead : 65536))
            return false;
    }
    pending.erase(0, count);
    return true;
}

FullListener::FullListener()
{
    listener = listenOnLoopback(listeningPort, 0, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(listeningPort);
    // With a backlog of 0 one finished handshake fills the queue; the others
    // stay unanswered like the connect under test.
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, so that the connects that get no answer do not hold up the constructor.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            continue;
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
        // Waits up to a second for the first handshake, so that the queue is occupied before a
        // test uses the port.
        if (i == 0) {
            pollfd entry{fd, POLLOUT, 0};
            ::poll(&entry, 1, 1000);
        }
    }
}

FullListener::~FullListener()
{
    for (int fd : fillers)
        ::close(fd);
    ::close(listener);
}

unsigned short unusedPort()
{
    unsigned short port = 0;
    // No connection was made on this listener, so the port can be bound again at once after
    // closing.
    const int fd = listenOnLoopback(port);
    ::close(fd);
    return port;
}

} // namespace enginetest
