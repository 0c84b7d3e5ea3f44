// A scripted LPD receiver on 127.0.0.1 for driver tests: it accepts one
// connection, answers each awaited step of a submission with the next
// scripted reply and records every byte that reaches it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace enginetest {

// How the peer takes the data file once it has acknowledged its command.
struct DataFileReading {
    int pauseMs = 0;               // pause before each read of the data file
    std::size_t bytesPerRead = 0;  // at most this much per read; 0: as much as has come
    int receiveBufferBytes = 0;    // SO_RCVBUF of the connection; 0: the system's
};

class FakeLpdPeer {
public:
    // A reply that closes the connection instead of answering.
    static const std::string kClose;
    // A reply that never comes: the peer records what arrives until the
    // client closes the connection, and answers nothing more.
    static const std::string kSilent;
    // A positive acknowledgement after which the peer reads nothing more
    // until it is destroyed.
    static const std::string kAckThenStopReading;

    // `replies` answer the awaited steps in order (receive-job command,
    // control-file command, control file, data-file command, then the same
    // for a further job); once they run out every step is acknowledged with
    // a 0 byte. An empty reply sends nothing (for acknowledgements sent
    // early), and several bytes go out in one send. After a reply whose first
    // byte is not 0 the peer only records what still arrives.
    explicit FakeLpdPeer(std::vector<std::string> replies = {}, DataFileReading reading = {});
    FakeLpdPeer(const FakeLpdPeer&) = delete;
    FakeLpdPeer& operator=(const FakeLpdPeer&) = delete;
    ~FakeLpdPeer();

    unsigned short port() const { return listeningPort; }

    // Waits until the client has closed the connection (at most `timeoutMs`,
    // after which the peer gives up) and returns every byte received.
    std::string transcript(int timeoutMs = 5000);

    // Connections accepted so far (at most one).
    int connections() const;

    // True once the peer has seen the client close the connection.
    bool clientClosed() const;

private:
    void serve();
    void serveConnection(int connection);
    // Each read waits at most a few seconds for data; false on end, error or time-out.
    bool readLine(int connection, std::string& line);
    bool readExactly(int connection, std::size_t count, bool dataFile = false);
    bool receive(int connection, std::size_t limit = 65536);
    void waitUntilStopped();
    // Sends the next reply; false when the protocol ends there (a refusal,
    // after which the rest is only recorded, or a scripted close).
    bool answer(int connection);
    std::string nextReply();

    int listener = -1;
    unsigned short listeningPort = 0;
    std::vector<std::string> script;
    DataFileReading dataFileReading;
    std::size_t nextScripted = 0;
    std::string pending; // received but not yet consumed by the protocol reader

    mutable std::mutex mutex;
    std::condition_variable finishedChanged;
    std::string received;
    int accepted = 0;
    bool finished = false;
    bool closedByClient = false;
    bool stopping = false;
    std::thread worker;
};

// A listener on 127.0.0.1 that never accepts and whose accept queue is full,
// so the system answers no further connect to it.
class FullListener {
public:
    FullListener();
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    ~FullListener();

    unsigned short port() const { return listeningPort; }

private:
    int listener = -1;
    unsigned short listeningPort = 0;
    std::vector<int> fillers;
};

// A local TCP port that nothing listens on (it was free a moment ago).
unsigned short unusedPort();

} // namespace enginetest
