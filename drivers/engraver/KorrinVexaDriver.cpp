// Connection to the engraver and submission of jobs as LPD print jobs.
#include "KorrinVexaDriver.h"

#include "AsyncTcpSocket.h"
#include "DataFileBuffer.h"
#include "LpdFields.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/host_name.hpp>
#include <boost/system/system_error.hpp>

#include <limits>
#include <stdexcept>
#include <utility>

namespace Lumbra::Drivers {
namespace {

bool requireSetting(AbstractDriver& driver, const DriverSettings& settings, const char* key)
{
    if (settings.count(key) != 0)
        return true;
    driver.valid = false;
    driver.errorMessage = std::string("Missing setting: ") + key;
    return false;
}

// Reads the port the way std::stoi does (leading blanks, a sign, digits up to
// the first other character). A number outside the port range is refused
// rather than cut to 16 bits, which would reach another service.
unsigned short portNumber(const std::string& text)
{
    const int port = std::stoi(text);
    if (port < 0 || port > std::numeric_limits<unsigned short>::max())
        throw std::out_of_range("Port out of range: " + std::to_string(port));
    return static_cast<unsigned short>(port);
}

boost::asio::ip::address engraverAddress(const std::string& text)
{
    boost::system::error_code error;
    const boost::asio::ip::address address = boost::asio::ip::make_address(text, error);
    if (error)
        throw boost::system::system_error(error);
    return address;
}

void ignoreCompletion(const boost::system::error_code&, std::uint32_t) {}

// Rethrows a failed transfer with the same code, its text `timedOut` when the
// deadline passed and `failed` otherwise.
[[noreturn]] void rethrowTransferFailure(const boost::system::system_error& failure, const std::string& timedOut,
                                         const std::string& failed)
{
    const bool late = failure.code() == boost::asio::error::timed_out;
    throw boost::system::system_error(failure.code(), late ? timedOut : failed);
}

} // namespace

KorrinVexaDriver::KorrinVexaDriver(const DriverSettings& settings, Net::Timeout timeout)
    : AbstractDriver(settings)
    , timeout(timeout)
    , tcpSocket(ioService)
{
    if (!requireSetting(*this, settings, "ip") || !requireSetting(*this, settings, "port"))
        return;
    const unsigned short port = portNumber(settings.at("port"));
    connect(boost::asio::ip::tcp::endpoint(engraverAddress(settings.at("ip")), port));
}

KorrinVexaDriver::~KorrinVexaDriver() = default;

void KorrinVexaDriver::connect(const boost::asio::ip::tcp::endpoint& endpoint)
{
    std::size_t unused = 0;
    const boost::system::error_code error = Net::runWithDeadline(
        tcpSocket, timeout, unused,
        [&](auto handler) { tcpSocket.async_connect(endpoint, [handler](const auto& code) { handler(code, 0); }); });
    if (!error) {
        socket = std::make_unique<Net::AsyncTcpSocket>(tcpSocket, timeout);
        return;
    }
    boost::system::error_code ignored;
    tcpSocket.close(ignored);
    valid = false;
    errorMessage = "Could not connect to printer: "
        + (error == boost::asio::error::timed_out
               ? "the engraver did not accept the connection within " + Net::timeoutText(timeout)
               : error.message());
}

std::string KorrinVexaDriver::controlFile(const DeviceJob& job, const std::string& hostName)
{
    const std::string name = withoutControlBytes(job.name);
    std::string control;
    control += "H" + hostName + "\n";
    control += "P" + withoutControlBytes(job.user) + "\n";
    control += "J" + name + "\n";
    control += "ldfA" + job.number + hostName + "\n";
    control += "UdfA" + job.number + hostName + "\n";
    control += "N" + name + "\n";
    return control;
}

void KorrinVexaDriver::sendJob(const DeviceJob& job)
{
    requireConnection();
    if (job.chunks.empty())
        throw std::invalid_argument("KorrinVexaDriver: the job has no chunks");
    if (!isJobNumber(job.number))
        throw std::invalid_argument("KorrinVexaDriver: the job number must be made of decimal digits only");
    const std::string host = spoolHostName(boost::asio::ip::host_name());

    // The data file is complete before the first byte goes out: a job that
    // cannot be encoded, or does not fit in memory, must leave no half job
    // on the receiver.
    DataFileBuffer dataFile;
    {
        // A stream swallows exceptions of its buffer (out of memory) unless
        // asked not to; a short file must never be announced and sent.
        std::ostream out(&dataFile);
        out.exceptions(std::ios_base::badbit | std::ios_base::failbit);
        writeDataFile(job, out);
    }
    submit(job, host, dataFile.takeBlocks());
}

void KorrinVexaDriver::submit(const DeviceJob& job, const std::string& host, std::vector<std::string> dataFile)
{
    std::size_t dataFileBytes = 0;
    for (const std::string& block : dataFile)
        dataFileBytes += block.size();
    const std::string control = controlFile(job, host);
    try {
        sendAndWait(std::string("\x02\n", 2), LpdStep::ReceiveJob);
        sendAndWait("\x02" + std::to_string(control.size()) + " cfA" + job.number + host + "\n",
                    LpdStep::ControlFileCommand);
        sendAndWait(control + '\0', LpdStep::ControlFile);
        sendAndWait("\x03" + std::to_string(dataFileBytes) + " dfA" + job.number + host + "\n",
                    LpdStep::DataFileCommand);
        // The blocks follow each other on the wire exactly as one write would
        // send them; no NUL and no reply follow the data file.
        for (std::string& block : dataFile)
            send(std::move(block), "data file");
    } catch (const std::exception& failure) {
        abandonConnection(failure.what());
        throw;
    } catch (...) {
        abandonConnection("the job failed while it was being sent");
        throw;
    }
}

void KorrinVexaDriver::requireConnection() const
{
    if (socket)
        return;
    const std::string reason = errorMessage.empty() ? std::string("not connected") : errorMessage;
    throw std::logic_error("KorrinVexaDriver: cannot send a job, the driver is not valid (" + reason + ")");
}

void KorrinVexaDriver::send(std::string bytes, const char* what)
{
    try {
        socket->write(std::move(bytes), ignoreCompletion);
    } catch (const boost::system::system_error& failure) {
        rethrowTransferFailure(failure,
                               std::string("the engraver accepted no bytes of the ") + what + " within "
                                   + Net::timeoutText(timeout),
                               std::string("write (the ") + what + ")");
    }
}

void KorrinVexaDriver::sendAndWait(std::string bytes, LpdStep step)
{
    send(std::move(bytes), lpdStepName(step));
    std::string reply;
    try {
        socket->read(reply, ignoreCompletion);
    } catch (const boost::system::system_error& failure) {
        rethrowTransferFailure(failure,
                               std::string("the engraver did not answer the ") + lpdStepName(step) + " within "
                                   + Net::timeoutText(timeout),
                               std::string("read (the answer to the ") + lpdStepName(step) + ")");
    }
    const auto first = static_cast<unsigned char>(reply.front());
    if (first != 0)
        throw JobRefusedError(step, first);
}

void KorrinVexaDriver::abandonConnection(const std::string& reason)
{
    socket.reset();
    boost::system::error_code ignored;
    tcpSocket.close(ignored);
    valid = false;
    errorMessage = reason;
}

} // namespace Lumbra::Drivers
