// The driver of the Korrin Vexa laser engraver: it connects when it is
// created and submits each job over that one connection as an LPD print job
// whose data file holds PJL, PCL raster rows and HP-GL vector commands.
#pragma once

#include "AsyncSocket.h"
#include "Deadline.h"
#include "JobRefusedError.h"

#include "device/AbstractDriver.h"
#include "device/Chunk.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Lumbra::Drivers {

class KorrinVexaDriver : public AbstractDriver {
public:
    // Reads "ip" and "port" from `settings` and connects. A missing key or a
    // failed connect is reported through `valid` and `errorMessage`; so is a
    // connect that the engraver has not accepted within `timeout`
    // ("Could not connect to printer: the engraver did not accept the
    // connection within 30 s"). Throws std::invalid_argument when "port" does
    // not begin with a number, std::out_of_range when it lies outside 0 to
    // 65535, and boost::system::system_error when "ip" is no IPv4 or IPv6
    // address. `timeout` also bounds every wait of sendJob; the plug-in
    // always uses kEngraverTimeout, shorter limits are for tests.
    explicit KorrinVexaDriver(const DriverSettings& settings, Net::Timeout timeout = Net::kEngraverTimeout);
    ~KorrinVexaDriver() override;

    // Submits `job`: the receive-job command, the control file and the data
    // file, each step waiting for the receiver's one-byte acknowledgement.
    //
    // Before anything is sent the whole data file is built in memory, so a
    // job that cannot be encoded sends nothing. Throws then, leaving the
    // driver as it was: std::logic_error when the driver is not valid,
    // std::invalid_argument when the job has no chunks, its number is not
    // made of decimal digits only or a value cannot be written for the
    // engraver (see writeDataFile), boost::system::system_error when the host
    // name is not available, std::bad_alloc when the file does not fit.
    //
    // Once the first byte is sent, any failure closes the connection and
    // leaves the driver not valid, with `errorMessage` equal to the thrown
    // exception's what(); every later sendJob throws std::logic_error. The
    // failures are JobRefusedError at the first negative acknowledgement
    // (nothing more is sent) and boost::system::system_error when the
    // connection fails: "read (...)" or "write (...)" naming the step, or,
    // with the code boost::asio::error::timed_out, "the engraver did not
    // answer the control file within 30 s" for an acknowledgement and "the
    // engraver accepted no bytes of the data file within 30 s" for a write
    // that made no progress.
    void sendJob(const DeviceJob& job) override;

    // The LPD control file of `job` from host `hostName`; control bytes of the
    // job's name and user are dropped.
    static std::string controlFile(const DeviceJob& job, const std::string& hostName);

    // The whole data file: job header, the blank raster section when the first
    // chunk is no raster chunk, one section per raster or vector chunk (other
    // entries, null ones included, are skipped), an empty vector section when
    // the last chunk is no vector chunk, and the trailer.
    //
    // Numbers go out only in forms the engraver reads. Integers are written
    // in plain decimal digits; the job's resolution and a raster chunk's
    // `dpi`, `power`, `speed`, `height` and `width` must not be negative
    // (positions may be: they are sent as unsigned 32-bit numbers). Vector
    // settings and coordinates are written with six significant digits and
    // no exponent, so they must be finite and below 999999.5 in magnitude
    // (999999.4 is written 999999; a magnitude below 0.0001, which six digits
    // would give as 1e-05, is written 0); speed, power and frequency must not
    // be negative (-0 counts as 0). An extra value must be finite and its
    // device units (value / 0.0252) must fit an int32; it may be negative.
    // A value outside these limits throws std::invalid_argument naming the
    // chunk, the field and the value, e.g. "KorrinVexaDriver: chunk 2,
    // command 1 (speed): -5 is negative" (chunks and commands counted from
    // 1); what was written before the refused section stays in the stream.
    static void writeDataFile(const DeviceJob& job, std::ostream& out);

    // The writers below format independently of the stream's locale and
    // flags, and leave both as they found them. Each checks its values
    // first and throws std::invalid_argument (as writeDataFile says, without
    // the chunk) before it writes anything.

    // PJL job frame and PCL set-up; control bytes of `jobName` are dropped.
    static void writeJobHeader(const std::string& jobName, bool headerFlag, std::int32_t resolution,
                               std::ostream& out);
    // The raster section that declares an empty raster when a job starts
    // with vector commands.
    static void writeBlankRaster(std::int32_t resolution, std::ostream& out);
    // The raster section of `chunk`: its non-empty rows in serpentine order,
    // PackBits-encoded. Rows are taken as they are, whatever `height` says.
    static void writeRasterChunk(const Job::RasterChunk& chunk, std::ostream& out);
    // The HP-GL section of `chunk`. Commands of unknown type are skipped.
    static void writeVectorChunk(const Job::VectorChunk& chunk, std::ostream& out);

private:
    void connect(const boost::asio::ip::tcp::endpoint& endpoint);
    void requireConnection() const;
    void submit(const DeviceJob& job, const std::string& host, std::vector<std::string> dataFile);
    // Sends `bytes`; on failure throws boost::system::system_error naming `what`.
    void send(std::string bytes, const char* what);
    // Sends `bytes` and reads the one-byte reply; throws JobRefusedError
    // naming `step` unless it is 0.
    void sendAndWait(std::string bytes, LpdStep step);
    // Closes the connection after a failure in the middle of a job: the
    // receiver's state is unknown, so the driver becomes not valid.
    void abandonConnection(const std::string& reason);

    Net::Timeout timeout;
    std::unique_ptr<Net::AsyncSocket> socket;
    boost::asio::io_context ioService;
    boost::asio::ip::tcp::socket tcpSocket;
};

} // namespace Lumbra::Drivers
