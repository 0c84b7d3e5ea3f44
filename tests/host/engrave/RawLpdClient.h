// A hand-driven LPD client on 127.0.0.1 for the receiver's tests: it sends
// exactly the bytes a test gives, hostile ones included, and reads replies
// with bounded waits.
#pragma once

#include <string>

namespace engravetest {

class RawLpdClient {
public:
    // Connects to 127.0.0.1:`port`; connected() tells whether it worked.
    explicit RawLpdClient(unsigned short port);
    ~RawLpdClient();
    RawLpdClient(const RawLpdClient&) = delete;
    RawLpdClient& operator=(const RawLpdClient&) = delete;

    bool connected() const { return fd >= 0; }

    // Sends all of `bytes`; false when the connection refuses them.
    bool send(const std::string& bytes);

    // The next reply byte (0 to 255), -1 when the peer closed the connection
    // or failed, -2 when nothing came within `timeoutMs`.
    int readByte(int timeoutMs = 5000);

    // Waits until the peer closes the connection, discarding what it sends;
    // false when it is still open after `timeoutMs`.
    bool waitForClose(int timeoutMs = 5000);

    void close();

private:
    int fd = -1;
};

} // namespace engravetest
