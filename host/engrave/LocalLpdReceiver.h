// A stand-in for the engraver on this machine: an LPD receiver on 127.0.0.1
// that takes jobs the way the engraver does and keeps each job's control file
// and data file in a folder, so the whole road to the machine runs locally.
//
// The engraver's dialect of LPD: the receive-job command (0x02, queue name,
// line feed), the control-file subcommand (0x02, length, blank, name, line
// feed) and the data-file subcommand (0x03, the same fields) are each
// acknowledged with one 0 byte; the control file is followed by a NUL byte
// and acknowledged after it; the data file is read to its announced length
// and not acknowledged (the engraver sends nothing after it). A job is
// complete once both files have arrived; the next command on the same
// connection starts the next job. 0x01 inside a job (abort) drops the job and
// is acknowledged.
//
// A completed job's files are written as job-<number>.cf and job-<number>.df
// in the folder, <number> being the decimal job number of the announced file
// names (cfA<number><host>) or, when they carry none, "seq<k>" with the
// receiver's own count. The announced names themselves never become paths.
// Files appear under their names only when the job is complete; only missing
// names and regular files are replaced (SpoolFile).
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host {

struct LpdReceiverLimits {
    // Longest wait for the next bytes of a peer, at every step; a peer that
    // is silent this long is disconnected (a job it was sending is dropped).
    std::chrono::milliseconds stepTimeout{30000};
    // Longest wait for the next job on a connection whose last job is
    // complete (a host may keep its driver connected between jobs).
    std::chrono::milliseconds idleTimeout{10 * 60 * 1000};
    // Largest data file accepted (a whole bed of levels at 600 dpi is about
    // 180 MB); a longer one is refused with the byte 1.
    std::uint64_t maxDataFileBytes = std::uint64_t(4) << 30;
    std::uint64_t maxControlFileBytes = 64 * 1024;
    // Longest command line, line feed included.
    std::size_t maxCommandBytes = 1024;
};

// One job as the receiver kept it.
struct ReceivedJob {
    std::string number;      // the job number of the file names, or "seq<k>"
    QString controlFilePath; // job-<number>.cf in the folder
    QString dataFilePath;    // job-<number>.df in the folder
    std::uint64_t dataFileBytes = 0;
};

// How far the data files have come in, for a progress display.
struct LpdTransfer {
    std::size_t dataFilesStarted = 0; // data files announced and acknowledged so far
    std::uint64_t announcedBytes = 0; // the length announced for the latest of them
    std::uint64_t receivedBytes = 0;  // of the latest of them, so far
};

class LocalLpdReceiver {
public:
    // Creates `folder` when needed and starts listening on 127.0.0.1 at a
    // port the system chooses, serving every connection on a thread of its
    // own. Throws std::runtime_error, naming the folder or the
    // socket, when the folder cannot be created or written or nothing can
    // listen.
    explicit LocalLpdReceiver(const QString& folder, LpdReceiverLimits limits = {});
    // Stops listening, closes a connection in progress (its job is dropped,
    // no file of it appears) and joins the thread.
    ~LocalLpdReceiver();
    LocalLpdReceiver(const LocalLpdReceiver&) = delete;
    LocalLpdReceiver& operator=(const LocalLpdReceiver&) = delete;

    unsigned short port() const { return listeningPort; }
    QString folder() const { return outputFolder; }

    // The jobs completed so far, in the order they were completed.
    std::vector<ReceivedJob> jobs() const;
    // Waits until at least `count` jobs are complete or `timeout` has
    // passed, then returns the completed jobs.
    std::vector<ReceivedJob> waitForJobs(std::size_t count, std::chrono::milliseconds timeout) const;
    // Waits until at least `count` jobs are complete, more than
    // `problemsSeen` problems have been recorded (a job that could not be
    // kept is one), or `timeout` has passed; then returns the completed jobs.
    std::vector<ReceivedJob> waitForJobsOrProblem(std::size_t count, std::size_t problemsSeen,
                                                  std::chrono::milliseconds timeout) const;
    // Waits until at least `count` connections have ended or `timeout` has
    // passed; returns whether they have.
    bool waitForEndedConnections(std::size_t count, std::chrono::milliseconds timeout) const;

    // The data file coming in now, or the last one. Safe from any thread.
    LpdTransfer transfer() const;

    // What went wrong with peers and files, one line each, such as
    // "connection 1: the peer closed the connection after 10 of 200 bytes of
    // the data file; the job was dropped". Safe from any thread.
    std::vector<std::string> problems() const;
    std::size_t problemCount() const;

    class Session;

private:
    friend class Session;

    void acceptNext();
    void recordJob(ReceivedJob job);
    void recordProblem(std::string line);
    void recordEndedConnection();
    void recordDataFileStart(std::uint64_t announcedBytes);
    void recordDataBytes(std::uint64_t count);
    // The receiver's own number for a job whose file names carry none.
    std::string nextSequenceNumber();

    const QString outputFolder;
    const LpdReceiverLimits limits;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<ReceivedJob> completed;
    std::vector<std::string> problemLines;
    std::size_t endedConnections = 0;
    LpdTransfer transferState;

    // After the records above, so that the sessions the I/O context destroys
    // last can still report to them. Only the I/O thread touches the counts.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor;
    unsigned short listeningPort = 0;
    int connectionCount = 0;
    int sequenceCount = 0;
    std::thread worker;
};

} // namespace host
