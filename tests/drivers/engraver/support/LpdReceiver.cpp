// Setting up, starting and stopping a private lpd.
#include "LpdReceiver.h"

#include "ExternalTool.h"
#include "FakeLpdPeer.h"

#include <QDir>

#include <chrono>
#include <csignal>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace enginetest {
namespace {

// Runs lpd on top of a temporary folder that supplies its /etc, /dev, /run and spool root. start
// checks the rights and tools, lets prepareFiles fill the folder, and launches the mount script
// through unshare. The script becomes lpd, which goes on in the background; its process id is read
// from outside through the bind-mounted run folder. stop relies on that id, and daemonPid is above
// 0 only while there is a daemon left to stop.
constexpr int kWaitMs = 10000;

// Mounts inside the new namespace, then replaces the shell with lpd. The
// paths and the port arrive as arguments, never spliced into the script.
const char* const kNamespaceScript = R"(set -e
root=$1
mount -t overlay overlay -o "lowerdir=/etc,upperdir=$root/etc-upper,workdir=$root/etc-work" /etc
mount -t overlay overlay -o "lowerdir=/dev,upperdir=$root/dev-upper,workdir=$root/dev-work" /dev
mount --bind "$root/run" /run
mount --bind "$root/spool-root" /var/spool/lpd
exec "$2" -b 127.0.0.1 "$3"
)";

bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

// Running, and not a zombie waiting for its parent.
bool isAlive(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The name in parentheses may itself contain spaces or parentheses, so the last one counts. In
    // "123 (lpd) S 1" the state letter stands two places after it.
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

bool isLpd(pid_t pid)
{
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    std::string first;
    // Arguments in cmdline are separated by 0 bytes, so this reads the program name alone.
    // Comparing its end accepts a full path as well.
    std::getline(cmdline, first, '\0');
    return first.size() >= 3 && first.compare(first.size() - 3, 3, "lpd") == 0;
}

template <typename Done>
bool waitFor(Done done, int timeoutMs)
{
    // The steady clock keeps the limit independent of changes to the system time. The condition is
    // tested before the first sleep, so one that already holds costs no delay.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

LpdReceiver::LpdReceiver() = default;

LpdReceiver::~LpdReceiver()
{
    // Runs before root is destroyed and its folder removed, so the daemon is stopped while its
    // files still exist.
    stop();
}

std::string LpdReceiver::spoolFolder() const
{
    return root.filePath("spool").toStdString();
}

std::string LpdReceiver::prepareFiles()
{
    if (!root.isValid())
        return "cannot create a temporary folder";
    const passwd* lpUser = ::getpwnam("lp");
    const group* lpGroup = ::getgrnam("lp");
    if (lpUser == nullptr || lpGroup == nullptr)
        return "no user or group lp; install Debian's lpr package";
    const std::string base = root.path().toStdString();
    // lpd drops to the lp user, which must reach the spool folder.
    if (::chmod(base.c_str(), 0755) != 0)
        return "cannot open the temporary folder to lp";
    QDir dir(root.path());
    for (const char* folder : {"etc-upper", "etc-work", "dev-upper", "dev-work", "run", "spool-root", "spool"}) {
        if (!dir.mkpath(folder))
            return std::string("cannot create ") + folder;
    }
    const std::string spool = spoolFolder();
    // The leading 2 is the set-group-id bit: files created in the folder get the group lp.
    if (::chown(spool.c_str(), lpUser->pw_uid, lpGroup->gr_gid) != 0 || ::chmod(spool.c_str(), 02775) != 0)
        return "cannot hand the spool folder to lp";
    // One queue named engraver, with the alias lp. Each backslash and newline continues the entry;
    // lp is the output device, sd the spool folder, lf the error log, sh suppresses the banner
    // page and mx#0 lifts the size limit.
    const std::string printcap = "engraver|lp:\\\n\t:lp=/dev/null:\\\n\t:sd=" + spool + ":\\\n\t:lf=" + base
        + "/lpd-errors:\\\n\t:sh:mx#0:\n";
    // Files in the upper folder hide those of the same name in /etc, but only inside the
    // namespace.
    if (!writeText(base + "/etc-upper/printcap", printcap)
        || !writeText(base + "/etc-upper/hosts.lpd", "localhost\n")
        || !writeText(base + "/etc-upper/hosts", "127.0.0.1 localhost\n"))
        return "cannot write the private configuration";
    return {};
}

std::string LpdReceiver::start()
{
    if (::geteuid() != 0)
        return "a private mount namespace needs root";
    const std::string lpd = toolPath("lpd");
    const std::string unshare = toolPath("unshare");
    if (lpd.empty())
        return "lpd not found on PATH; install Debian's lpr package";
    if (unshare.empty() || toolPath("mount").empty())
        return "unshare or mount not found on PATH";
    const std::string problem = prepareFiles();
    if (!problem.empty())
        return problem;

    // Chosen just before the launch, because nothing holds the port until lpd binds it.
    listeningPort = unusedPort();
    // The second "sh" becomes $0 of the script, so the folder is $1, the path of lpd $2 and the
    // port $3.
    const ToolRun run = runTool(unshare, {"--mount", "--propagation", "private", "sh", "-c", kNamespaceScript, "sh",
                                          root.path().toStdString(), lpd, std::to_string(listeningPort)},
                                kWaitMs);
    // Because of set -e a failed mount ends the script with a non-zero code, and its message is in
    // errors.
    if (!run.finished || run.exitCode != 0)
        return "lpd did not start in its namespace: " + run.errors;

    const std::string pidFile = root.filePath("run/lpd.pid").toStdString();
    const bool started = waitFor(
        [&] {
            // The file may still be missing or incomplete, so each try reads it afresh and accepts
            // the id only if it belongs to a live lpd.
            std::ifstream file(pidFile);
            pid_t pid = 0;
            if (!(file >> pid) || pid <= 0 || !isAlive(pid) || !isLpd(pid))
                return false;
            daemonPid = pid;
            return true;
        },
        kWaitMs);
    return started ? std::string() : "lpd wrote no process id";
}

bool LpdReceiver::stop()
{
    if (daemonPid <= 0)
        return true;
    const pid_t pid = daemonPid;
    // Cleared before signalling, so a second call, such as the one from the destructor, does not
    // signal an id that may by then belong to another process.
    daemonPid = 0;
    if (!isAlive(pid))
        return true;
    ::kill(pid, SIGTERM);
    // The daemon is not a direct child of this process, so its end is watched through /proc
    // instead of waitpid.
    if (waitFor([pid] { return !isAlive(pid); }, kWaitMs))
        return true;
    ::kill(pid, SIGKILL);
    waitFor([pid] { return !isAlive(pid); }, kWaitMs);
    return false;
}

} // namespace enginetest
