// Chunk and job builders of the driver tests.
#include "TestJobs.h"

#include "KorrinVexaDriver.h"

#include <sstream>

namespace enginetest {

using Lumbra::Drivers::DeviceJob;
using Lumbra::Drivers::KorrinVexaDriver;
using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorChunk;
using Lumbra::Job::VectorCommand;

// Builds chunks and jobs with fixed settings and returns what the driver writes for them as
// strings. A test passes the values it cares about and gets the rest, such as resolution, speed
// and names, from here. The functions that return driver output give its static writers a string
// stream, so a test can compare bytes without a connection or a file.
std::string bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int value : values)
        text.push_back(static_cast<char>(value));
    return text;
}

Row distinctBytes(std::size_t count, std::uint8_t start)
{
    Row row(count);
    // 7 is odd, so the values modulo 256 repeat only after 256 bytes; up to that length all bytes
    // differ, and neighbours differ at any length.
    for (std::size_t i = 0; i < count; ++i)
        row[i] = static_cast<std::uint8_t>(start + 7 * i);
    return row;
}

std::unique_ptr<RasterChunk> rasterChunk(std::int32_t mode, std::int32_t x, std::int32_t y, std::vector<Row> rows,
                                         std::int32_t power)
{
    auto chunk = std::make_unique<RasterChunk>();
    chunk->dpi = 600;
    chunk->power = power;
    chunk->speed = 100;
    chunk->extraValue = 1.0;
    chunk->mode = mode;
    chunk->x = x;
    chunk->y = y;
    chunk->height = static_cast<std::int32_t>(rows.size());
    // The first row sets the width for the whole chunk; the lengths of the others are not compared
    // with it.
    const std::size_t rowBytes = rows.empty() ? 0 : rows.front().size();
    // Three bytes make 24 pixels at one bit per pixel and 3 pixels in other modes.
    chunk->width = static_cast<std::int32_t>(mode == RasterChunk::OneBitPerPixel ? rowBytes * 8 : rowBytes);
    // Moved last, since height and width are taken from the rows above.
    chunk->rows = std::move(rows);
    return chunk;
}

std::unique_ptr<VectorChunk> vectorChunk(std::vector<VectorCommand> commands)
{
    auto chunk = std::make_unique<VectorChunk>();
    chunk->commands = std::move(commands);
    return chunk;
}

VectorCommand command(std::int32_t type, double a, double b)
{
    VectorCommand result;
    result.type = type;
    result.a = a;
    result.b = b;
    return result;
}

DeviceJob job(std::vector<Lumbra::Job::Chunk*> chunks)
{
    DeviceJob result;
    result.name = "J1";
    result.number = "123";
    result.user = "u1";
    // Matches the dpi that rasterChunk sets.
    result.resolution = 600;
    result.chunks = std::move(chunks);
    return result;
}

std::string dataFileOf(const DeviceJob& job)
{
    std::ostringstream out;
    KorrinVexaDriver::writeDataFile(job, out);
    return out.str();
}

std::string rasterSectionOf(const RasterChunk& chunk)
{
    std::ostringstream out;
    KorrinVexaDriver::writeRasterChunk(chunk, out);
    return out.str();
}

std::string vectorSectionOf(const VectorChunk& chunk)
{
    std::ostringstream out;
    KorrinVexaDriver::writeVectorChunk(chunk, out);
    return out.str();
}

} // namespace enginetest
