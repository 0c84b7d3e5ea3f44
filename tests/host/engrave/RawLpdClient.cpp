// The raw LPD client: plain POSIX sockets with poll() time-outs.
#include "RawLpdClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace engravetest {

// Connects to a port on the loopback address and exchanges single protocol steps. A failed
// connection or close() leaves fd at -1, which the other methods check, so a test sees failed
// calls instead of a crash. The socket stays blocking; poll() limits the waits for replies.
RawLpdClient::RawLpdClient(unsigned short port)
{
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        close();
}

RawLpdClient::~RawLpdClient()
{
    close();
}

bool RawLpdClient::send(const std::string& bytes)
{
    std::size_t sent = 0;
    while (fd >= 0 && sent < bytes.size()) {
        // May take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
        // an error instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return fd >= 0;
}

int RawLpdClient::readByte(int timeoutMs)
{
    if (fd < 0)
        return -1;
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, timeoutMs) != 1)
        return -2;
    unsigned char byte = 0;
    // A closed peer also wakes poll(); recv then gives 0, reported as -1.
    return ::recv(fd, &byte, 1, 0) == 1 ? int(byte) : -1;
}

bool RawLpdClient::waitForClose(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The cast rounds down, so one is added to avoid polling with 0 ms. Bytes that still
        // arrive are dropped.
        const int byte = readByte(int(left.count()) + 1);
        if (byte == -1)
            return true;
    }
    return false;
}

void RawLpdClient::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace engravetest
