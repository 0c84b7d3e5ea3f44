// Debian's lpd (from the lpr package) as a real LPD receiver for tests. It
// runs in a private mount namespace where /etc, /dev, /run and the spool root
// are private copies, listens on 127.0.0.1 on a free unprivileged port, and
// is stopped by its process id; the machine's own configuration is untouched.
// Needs root (for the namespace) and lpd, unshare and mount on PATH.
#pragma once

#include <QTemporaryDir>

#include <string>
#include <sys/types.h>

namespace enginetest {

class LpdReceiver {
public:
    LpdReceiver();
    LpdReceiver(const LpdReceiver&) = delete;
    LpdReceiver& operator=(const LpdReceiver&) = delete;
    // Stops the daemon when it runs.
    ~LpdReceiver();

    // Starts lpd and waits (bounded) for its process id. Returns an empty
    // string on success, otherwise why it could not start.
    std::string start();

    // Terminates the daemon by its id and waits (bounded) until it is gone;
    // false when it had to be killed or did not go away.
    bool stop();

    unsigned short port() const { return listeningPort; }
    pid_t pid() const { return daemonPid; }

    // The spool folder of the queue, where received files are stored.
    std::string spoolFolder() const;

private:
    std::string prepareFiles();

    QTemporaryDir root;
    unsigned short listeningPort = 0;
    pid_t daemonPid = 0;
};

} // namespace enginetest
