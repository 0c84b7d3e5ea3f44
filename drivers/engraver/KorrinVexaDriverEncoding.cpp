// The engraver's data file: a PJL job frame around PCL, raster chunks as PCL
// raster rows in serpentine PackBits form and vector chunks as HP-GL.
// Escape sequences are written in octal (\033) because several of them are
// followed by letters that a hexadecimal escape would swallow.
#include "KorrinVexaDriver.h"

#include "DeviceValues.h"
#include "LpdFields.h"
#include "PackBits.h"

#include <algorithm>
#include <iomanip>
#include <locale>

namespace Lumbra::Drivers {
namespace {

using Job::RasterChunk;
using Job::VectorChunk;
using Job::VectorCommand;

// Numbers go to the device in the C++ classic form whatever the host's
// locale or the stream's flags; the caller's settings come back afterwards.
class StreamFormatScope {
public:
    explicit StreamFormatScope(std::ostream& stream)
        : out(stream)
        , locale(stream.imbue(std::locale::classic()))
        , flags(stream.flags(std::ios_base::dec))
        , precision(stream.precision(6))
        , fill(stream.fill(' '))
        , width(stream.width(0))
    {
    }
    StreamFormatScope(const StreamFormatScope&) = delete;
    StreamFormatScope& operator=(const StreamFormatScope&) = delete;
    ~StreamFormatScope()
    {
        out.width(width);
        out.fill(fill);
        out.precision(precision);
        out.flags(flags);
        out.imbue(locale);
    }

private:
    std::ostream& out;
    std::locale locale;
    std::ios_base::fmtflags flags;
    std::streamsize precision;
    char fill;
    std::streamsize width;
};

// Cursor positions are sent as unsigned 32-bit numbers; a chunk that starts
// left of or above the bed wraps around rather than being clipped.
std::uint32_t unsigned32(std::int64_t value)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
}

void writePadded(std::ostream& out, double value, int width)
{
    out << std::setw(width) << std::setfill('0') << value << std::setfill(' ');
}

bool isNonZero(std::uint8_t byte)
{
    return byte != 0;
}

void writeEmptyVectorSection(std::ostream& out)
{
    out << "\033%1B"
        << "IN;PU0,0;"
        << "WF0;";
}

void writeTrailer(std::ostream& out)
{
    out << "\033E"
        << "\033%-12345X"
        << "@PJL EOJ \r\n";
}

// Encodes the rows of one raster chunk. The work buffer and the packed
// buffer are reused for every row.
class RasterRowWriter {
public:
    RasterRowWriter(const RasterChunk& chunk, std::ostream& out)
        : chunk(chunk)
        , out(out)
        , levelPerPixel(chunk.mode == RasterChunk::LevelPerPixel)
    {
        if (levelPerPixel)
            levels = powerScaledLevels(chunk.power);
    }

    void writeRows()
    {
        for (std::size_t r = 0; r < chunk.rows.size(); ++r)
            writeRow(r);
    }

private:
    void copyRow(const std::vector<std::uint8_t>& row)
    {
        if (!levelPerPixel) {
            work.assign(row.begin(), row.end());
            return;
        }
        work.resize(row.size());
        std::transform(row.begin(), row.end(), work.begin(), [this](std::uint8_t level) { return levels[level]; });
    }

    void writeRow(std::size_t r)
    {
        copyRow(chunk.rows[r]);
        const auto firstNonZero = std::find_if(work.begin(), work.end(), isNonZero);
        if (firstNonZero == work.end())
            return;
        const auto first = static_cast<std::size_t>(firstNonZero - work.begin());
        const auto last = static_cast<std::size_t>(std::find_if(work.rbegin(), work.rend(), isNonZero).base() - work.begin()) - 1;
        const auto count = static_cast<std::int64_t>(last - first + 1);

        const std::int64_t dots = chunk.mode == RasterChunk::OneBitPerPixel ? static_cast<std::int64_t>(first) * 8
                                                                            : static_cast<std::int64_t>(first);
        out << "\033*p" << unsigned32(dots + chunk.x) << 'X';
        out << "\033*p" << unsigned32(static_cast<std::int64_t>(r) + chunk.y) << 'Y';
        out << "\033*b" << (reverse ? -count : count) << 'A';

        if (reverse)
            std::reverse(work.begin() + static_cast<std::ptrdiff_t>(first), work.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        packBits(work, first, last, packed);
        writePacked();
        reverse = !reverse;
    }

    // The packed bytes, padded to a multiple of 8 with the PackBits no-op 0x80.
    void writePacked()
    {
        static const char padding[8] = {'\x80', '\x80', '\x80', '\x80', '\x80', '\x80', '\x80', '\x80'};
        const std::size_t length = packed.size();
        const std::size_t padded = (length + 7) / 8 * 8;
        out << "\033*b" << unsigned32(static_cast<std::int64_t>(padded)) << 'W';
        out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(length));
        out.write(padding, static_cast<std::streamsize>(padded - length));
    }

    const RasterChunk& chunk;
    std::ostream& out;
    const bool levelPerPixel;
    LevelTable levels{};
    bool reverse = false;
    std::vector<std::uint8_t> work;
    std::vector<std::uint8_t> packed;
};

} // namespace

void KorrinVexaDriver::writeDataFile(const DeviceJob& job, std::ostream& out)
{
    writeJobHeader(job.name, job.headerFlag, job.resolution, out);
    if (job.chunks.empty() || dynamic_cast<const RasterChunk*>(job.chunks.front()) == nullptr)
        writeBlankRaster(job.resolution, out);
    for (const Job::Chunk* chunk : job.chunks) {
        if (const auto* raster = dynamic_cast<const RasterChunk*>(chunk))
            writeRasterChunk(*raster, out);
        else if (const auto* vector = dynamic_cast<const VectorChunk*>(chunk))
            writeVectorChunk(*vector, out);
    }
    if (job.chunks.empty() || dynamic_cast<const VectorChunk*>(job.chunks.back()) == nullptr)
        writeEmptyVectorSection(out);
    writeTrailer(out);
}

void KorrinVexaDriver::writeJobHeader(const std::string& jobName, bool headerFlag, std::int32_t resolution,
                                      std::ostream& out)
{
    const StreamFormatScope format(out);
    out << "\033%-12345X@PJL JOB NAME=" << withoutControlBytes(jobName) << "\r\n";
    out << "\033E@PJL ENTER LANGUAGE=PCL\r\n";
    out << (headerFlag ? "\033&y1A" : "\033&y0A");
    out << "\033&y0C"
        << "\033&y0Z"
        << "\033&l0U"
        << "\033&l0Z";
    out << "\033&u" << resolution << 'D';
    out << "\033*p0X"
        << "\033*p0Y";
}

void KorrinVexaDriver::writeBlankRaster(std::int32_t resolution, std::ostream& out)
{
    const StreamFormatScope format(out);
    out << "\033*t" << resolution << 'R';
    out << "\033*r0F"
        << "\033&y20P"
        << "\033&z100S"
        << "\033&y0A"
        << "\033*r334T"
        << "\033*r339S"
        << "\033*b2M"
        << "\033&y0O"
        << "\033*r1A"
        << "\033*rC";
}

void KorrinVexaDriver::writeRasterChunk(const RasterChunk& chunk, std::ostream& out)
{
    const StreamFormatScope format(out);
    out << "\033*t" << chunk.dpi << 'R';
    out << "\033*r0F";
    out << "\033&y" << chunk.power << 'P';
    out << "\033&z" << chunk.speed << 'S';
    out << "\033&y" << extraValueUnits(chunk.extraValue) << 'A';
    out << "\033*r" << chunk.height << 'T';
    out << "\033*r" << chunk.width << 'S';
    out << "\033*b" << (chunk.mode != RasterChunk::OneBitPerPixel ? "7MLT" : "2M");
    out << "\033&y0O";
    out << "\033*r1A";
    RasterRowWriter(chunk, out).writeRows();
    out << "\033*rC";
}

void KorrinVexaDriver::writeVectorChunk(const VectorChunk& chunk, std::ostream& out)
{
    const StreamFormatScope format(out);
    out << "\033%1B"
        << "IN;PU0,0;";
    bool runOpen = false;
    for (const VectorCommand& command : chunk.commands) {
        if (runOpen && command.type != VectorCommand::LineTo) {
            out << ';';
            runOpen = false;
        }
        switch (command.type) {
        case VectorCommand::SetSpeed:
            out << "ZS";
            writePadded(out, command.a, 3);
            out << ';';
            break;
        case VectorCommand::SetPower:
            out << "YP";
            writePadded(out, command.a, 3);
            out << ';';
            break;
        case VectorCommand::SetFrequency:
            out << "XR";
            writePadded(out, command.a, 4);
            out << ';';
            break;
        case VectorCommand::SetExtraValue:
            out << "WF" << extraValueUnits(command.a) << ';';
            break;
        case VectorCommand::MoveTo:
            out << "PU" << command.a << ',' << command.b << ';';
            break;
        case VectorCommand::LineTo:
            out << (runOpen ? "," : "PD") << command.a << ',' << command.b;
            runOpen = true;
            break;
        default:
            // Unknown commands carry nothing the device understands.
            break;
        }
    }
    out << "WF0;";
}

} // namespace Lumbra::Drivers
