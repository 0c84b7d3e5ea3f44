// The scripted LPD receiver: plain POSIX sockets with poll() time-outs, so
// that every wait of a test is bounded.
#include "FakeLpdPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace enginetest {
namespace {

constexpr int kStepTimeoutMs = 5000;

int listenOnLoopback(unsigned short& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket() failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0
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
    return command.size() < 2 ? 0 : std::strtoul(command.c_str() + 1, nullptr, 10);
}

bool waitReadable(int fd, int timeoutMs)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) == 1;
}

} // namespace

const std::string FakeLpdPeer::kClose = "<close>";

FakeLpdPeer::FakeLpdPeer(std::vector<std::string> replies)
    : script(std::move(replies))
{
    listener = listenOnLoopback(listeningPort);
    worker = std::thread([this] { serve(); });
}

FakeLpdPeer::~FakeLpdPeer()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    worker.join();
    ::close(listener);
}

std::string FakeLpdPeer::transcript(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    finishedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return finished; });
    return received;
}

int FakeLpdPeer::connections() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return accepted;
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
        if (!readExactly(connection, announcedLength(command) + 1) || !answer(connection))
            return;
        if (!readLine(connection, command) || !answer(connection))
            return;
        if (!readExactly(connection, announcedLength(command)))
            return;
    }
}

bool FakeLpdPeer::answer(int connection)
{
    const std::string bytes = nextReply();
    if (bytes == kClose)
        return false;
    ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (!bytes.empty() && bytes[0] == '\0')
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

bool FakeLpdPeer::receive(int connection)
{
    if (!waitReadable(connection, kStepTimeoutMs))
        return false;
    char buffer[65536];
    const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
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
            line = pending.substr(0, end + 1);
            pending.erase(0, end + 1);
            return true;
        }
        if (!receive(connection))
            return false;
    }
}

bool FakeLpdPeer::readExactly(int connection, std::size_t count)
{
    while (pending.size() < count) {
        if (!receive(connection))
            return false;
    }
    pending.erase(0, count);
    return true;
}

unsigned short unusedPort()
{
    unsigned short port = 0;
    const int fd = listenOnLoopback(port);
    ::close(fd);
    return port;
}

} // namespace enginetest
