// The driver against a real LPD receiver, Debian's lpd: it must acknowledge
// the receive-job command, the control file and the data-file command, and
// store the control file as sent. The data file goes out without the NUL
// that a general receiver waits for, as the engraver expects it, so lpd
// discards it once the connection closes; it is compared while it is open.
#include "KorrinVexaDriver.h"
#include "LpdFields.h"

#include "support/ExternalTool.h"
#include "support/LpdReceiver.h"
#include "support/TestJobs.h"

#include <QDir>

#include <boost/asio/ip/host_name.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

using Lumbra::Drivers::DeviceJob;
using Lumbra::Drivers::DriverSettings;
using Lumbra::Drivers::KorrinVexaDriver;
using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorCommand;
using namespace enginetest;

namespace {

constexpr int kWaitMs = 10000;

// The daemon writes its id before it listens, so the first connects may be
// refused; each attempt is a fresh driver, as a host would make.
std::unique_ptr<KorrinVexaDriver> connectWithin(const DriverSettings& settings, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto driver = std::make_unique<KorrinVexaDriver>(settings);
        if (driver->valid || std::chrono::steady_clock::now() > deadline)
            return driver;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The one spool file whose name starts with `prefix`, or an empty path.
std::string spoolFile(const std::string& folder, const std::string& prefix)
{
    const QStringList names = QDir(QString::fromStdString(folder)).entryList({QString::fromStdString(prefix) + "*"}, QDir::Files);
    return names.size() == 1 ? folder + "/" + names.front().toStdString() : std::string();
}

std::string fileOfSizeWithin(const std::string& path, std::size_t size, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string content = readFile(path);
    while (content.size() < size && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        content = readFile(path);
    }
    return content;
}

} // namespace

TEST(LpdReceiver, AcknowledgesTheSubmissionAndStoresTheControlFile)
{
    // The receiver runs in a private mount namespace, which only root may
    // make; CI runs as root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a private mount namespace";
    LpdReceiver lpd;
    const std::string problem = lpd.start();
    ASSERT_EQ(problem, "") << "the lpd of Debian's lpr package could not be started";

    const auto raster = rasterChunk(RasterChunk::LevelPerPixel, 40, 60, {{0, 100, 100, 100, 20}, Row(500, 55)}, 80);
    const auto vector = vectorChunk({command(VectorCommand::SetPower, 20), command(VectorCommand::MoveTo, 10, 20),
                                     command(VectorCommand::LineTo, 300, 20)});
    DeviceJob sample = job({raster.get(), vector.get()});
    sample.name = "Receiver check";
    sample.user = "tester";
    const std::string host = Lumbra::Drivers::spoolHostName(boost::asio::ip::host_name());

    const DriverSettings settings{{"ip", "127.0.0.1"}, {"port", std::to_string(lpd.port())}};
    auto driver = connectWithin(settings, kWaitMs);
    ASSERT_TRUE(driver->valid) << driver->errorMessage;
    EXPECT_NO_THROW(driver->sendJob(sample)) << "lpd refused a step of the submission";

    // lpd names the control file after the peer as it resolved it.
    const std::string controlPath = spoolFile(lpd.spoolFolder(), "cfA123");
    ASSERT_NE(controlPath, "") << "no control file in the spool folder";
    EXPECT_EQ(readFile(controlPath), KorrinVexaDriver::controlFile(sample, host));

    const std::string data = dataFileOf(sample);
    const std::string dataPath = spoolFile(lpd.spoolFolder(), "dfA123" + host);
    ASSERT_NE(dataPath, "") << "no data file in the spool folder";
    EXPECT_EQ(fileOfSizeWithin(dataPath, data.size(), kWaitMs), data);

    driver.reset();
    EXPECT_TRUE(lpd.stop()) << "lpd had to be killed";
}
