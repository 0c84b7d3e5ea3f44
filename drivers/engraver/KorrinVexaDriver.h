// The driver of the Korrin Vexa laser engraver: it connects when it is
// created and submits each job over that one connection as an LPD print job
// whose data file holds PJL, PCL raster rows and HP-GL vector commands.
#pragma once

#include "AsyncSocket.h"
#include "JobRefusedError.h"

#include "device/AbstractDriver.h"
#include "device/Chunk.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace Lumbra::Drivers {

class KorrinVexaDriver : public AbstractDriver {
public:
    // Reads "ip" and "port" from `settings` and connects. A missing key or a
    // failed connect is reported through `valid` and `errorMessage`. Throws
    // std::invalid_argument when "port" does not begin with a number,
    // std::out_of_range when it lies outside 0 to 65535, and
    // boost::system::system_error when "ip" is no IPv4 or IPv6 address.
    explicit KorrinVexaDriver(const DriverSettings& settings);
    ~KorrinVexaDriver() override;

    // Submits `job`: the receive-job command, the control file and the data
    // file, each step waiting for the receiver's acknowledgement.
    // Throws before anything is sent: std::logic_error when the driver is not
    // connected, std::invalid_argument when the job has no chunks or its
    // number is not made of decimal digits only, boost::system::system_error
    // when the host name is not available. While sending: JobRefusedError at
    // the first negative acknowledgement (nothing more is sent), and
    // boost::system::system_error ("read" or "write") when the connection fails.
    void sendJob(const DeviceJob& job) override;

    // The LPD control file of `job` from host `hostName`; control bytes of the
    // job's name and user are dropped.
    static std::string controlFile(const DeviceJob& job, const std::string& hostName);

    // The whole data file: job header, the blank raster section when the first
    // chunk is no raster chunk, one section per raster or vector chunk (other
    // entries, null ones included, are skipped), an empty vector section when
    // the last chunk is no vector chunk, and the trailer.
    static void writeDataFile(const DeviceJob& job, std::ostream& out);

    // The writers below format independently of the stream's locale and
    // flags, and leave both as they found them.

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
    void requireConnection() const;
    void send(std::string bytes);
    // Sends `bytes` and waits for the reply; throws JobRefusedError naming
    // `step` unless the reply's first byte is 0.
    void sendAndWait(std::string bytes, LpdStep step);

    std::unique_ptr<Net::AsyncSocket> socket;
    boost::asio::io_context ioService;
    boost::asio::ip::tcp::socket tcpSocket;
};

} // namespace Lumbra::Drivers
