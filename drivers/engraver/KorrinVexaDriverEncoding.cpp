// The engraver's data file: a PJL job frame around PCL, raster chunks as PCL
// raster rows in serpentine PackBits form and vector chunks as HP-GL.
// Escape sequences are written in octal (\033) because several of them are
// followed by letters that a hexadecimal escape would swallow.
#include "KorrinVexaDriver.h"

#include "ByteScan.h"
#include "DeviceValues.h"
#include "LpdFields.h"
#include "PackBits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <locale>
#include <optional>
#include <stdexcept>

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

// ---- Values the engraver cannot read -------------------------------------

[[noreturn]] void refuse(const std::string& field, const std::string& value, const std::string& reason)
{
    throw std::invalid_argument(field + ": " + value + " " + reason);
}

const char kTooLarge[] = "is too large to be written in plain digits (the engraver reads at most 999999)";

void requireNotNegative(const char* field, std::int32_t value)
{
    if (value < 0)
        refuse(field, std::to_string(value), "is negative");
}

std::int32_t extraValueOf(const std::string& field, double value)
{
    if (!std::isfinite(value))
        refuse(field, valueText(value), "is not a finite number");
    const std::optional<std::int32_t> units = exactExtraValueUnits(value);
    if (!units)
        refuse(field, valueText(value), "is too large: its device units (value / 0.0252) do not fit 32 bits");
    return *units;
}

const char* commandName(std::int32_t type)
{
    switch (type) {
    case VectorCommand::SetSpeed:
        return "speed";
    case VectorCommand::SetPower:
        return "power";
    case VectorCommand::SetFrequency:
        return "frequency";
    case VectorCommand::SetExtraValue:
        return "extra value";
    case VectorCommand::MoveTo:
        return "move to";
    case VectorCommand::LineTo:
        return "line to";
    default:
        return "unknown";
    }
}

// A value of one vector command; its name is only spelt out for a refusal.
struct CommandField {
    std::size_t index;
    std::int32_t type;
    const char* axis; // "x", "y", or empty for a setting

    std::string name() const
    {
        std::string text = "command " + std::to_string(index + 1) + " (" + commandName(type) + ")";
        return *axis != '\0' ? text + " " + axis : text;
    }
};

// A coordinate or setting in plain digits, six significant ones at most.
void appendDecimal(std::string& section, double value, const CommandField& field, std::size_t width = 0)
{
    if (!std::isfinite(value))
        refuse(field.name(), valueText(value), "is not a finite number");
    char text[kDecimalRoom];
    const std::size_t length = plainDecimalInto(value, text);
    if (length == 0)
        refuse(field.name(), valueText(value), kTooLarge);
    if (length < width)
        section.append(width - length, '0');
    section.append(text, length);
}

// A speed, power or frequency: at least `width` characters, padded on the
// left with '0'; -0 is written as 0.
void appendSetting(std::string& section, double value, const CommandField& field, std::size_t width)
{
    if (value < 0)
        refuse(field.name(), valueText(value), "is negative");
    appendDecimal(section, value == 0 ? 0.0 : value, field, width);
}

// The HP-GL text of one command, without the ';' that closes an open run of
// lines; nothing for unknown types, which carry nothing the device
// understands.
void appendCommand(std::string& section, const VectorCommand& command, std::size_t index, bool runOpen)
{
    const CommandField setting{index, command.type, ""};
    switch (command.type) {
    case VectorCommand::SetSpeed:
        section += "ZS";
        appendSetting(section, command.a, setting, 3);
        section += ';';
        break;
    case VectorCommand::SetPower:
        section += "YP";
        appendSetting(section, command.a, setting, 3);
        section += ';';
        break;
    case VectorCommand::SetFrequency:
        section += "XR";
        appendSetting(section, command.a, setting, 4);
        section += ';';
        break;
    case VectorCommand::SetExtraValue:
        section += "WF" + std::to_string(extraValueOf(setting.name(), command.a)) + ";";
        break;
    case VectorCommand::MoveTo:
    case VectorCommand::LineTo:
        if (command.type == VectorCommand::MoveTo)
            section += "PU";
        else
            section += runOpen ? "," : "PD";
        appendDecimal(section, command.a, {index, command.type, "x"});
        section += ',';
        appendDecimal(section, command.b, {index, command.type, "y"});
        if (command.type == VectorCommand::MoveTo)
            section += ';';
        break;
    default:
        break;
    }
}

void checkRasterHeader(const RasterChunk& chunk)
{
    requireNotNegative("dpi", chunk.dpi);
    requireNotNegative("power", chunk.power);
    requireNotNegative("speed", chunk.speed);
    requireNotNegative("height", chunk.height);
    requireNotNegative("width", chunk.width);
    extraValueOf("extra value", chunk.extraValue);
}

// ---- Sections -------------------------------------------------------------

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

// How the bytes of a chunk's rows become the bytes that are packed: mode 1
// scales levels by the chunk's power through a table, other modes send the
// bytes as they are. Bytes up to `zeroBelow` (inclusive) become 0; when
// `thresholdExact` every other byte becomes non-zero, so the row edges can
// be found by comparing source bytes with the threshold, a word at a time.
struct LevelMap {
    explicit LevelMap(const RasterChunk& chunk)
    {
        if (chunk.mode != RasterChunk::LevelPerPixel)
            return;
        table = powerScaledLevels(chunk.power);
        for (int level = 0; level < 256; ++level)
            identity = identity && table[static_cast<std::size_t>(level)] == level;
        int zeros = 0;
        while (zeros < 256 && table[static_cast<std::size_t>(zeros)] == 0)
            ++zeros;
        allZero = zeros == 256;
        thresholdExact = !allZero && zeros <= 128
            && std::all_of(table.begin() + zeros, table.end(), [](std::uint8_t level) { return level != 0; });
        zeroBelow = static_cast<std::uint8_t>(thresholdExact ? zeros - 1 : 0);
    }

    bool significant(std::uint8_t byte) const { return thresholdExact ? byte > zeroBelow : table[byte] != 0; }

    LevelTable table{};
    bool identity = true;
    bool allZero = false;
    bool thresholdExact = true;
    std::uint8_t zeroBelow = 0;
};

// Index of the first byte of `row` that maps to non-zero; `size` if none.
std::size_t firstSignificant(const LevelMap& map, const std::uint8_t* row, std::size_t size)
{
    std::size_t i = 0;
#if LUMBRA_WORD_SCAN
    if (map.thresholdExact) {
        i = ByteScan::skipBlocksUp(row, size, map.zeroBelow);
        for (; i + 8 <= size; i += 8) {
            const std::uint64_t flags = ByteScan::greaterFlags(ByteScan::load(row + i), map.zeroBelow);
            if (flags != 0)
                return i + ByteScan::firstFlagged(flags);
        }
    }
#endif
    while (i < size && !map.significant(row[i]))
        ++i;
    return i;
}

// Index one past the last byte of `row` that maps to non-zero; the row has one.
std::size_t endOfSignificant(const LevelMap& map, const std::uint8_t* row, std::size_t size)
{
    std::size_t end = size;
#if LUMBRA_WORD_SCAN
    if (map.thresholdExact) {
        end = ByteScan::skipBlocksDown(row, size, map.zeroBelow);
        for (; end >= 8; end -= 8) {
            const std::uint64_t flags = ByteScan::greaterFlags(ByteScan::load(row + end - 8), map.zeroBelow);
            if (flags != 0)
                return end - 8 + ByteScan::lastFlagged(flags) + 1;
        }
    }
#endif
    while (!map.significant(row[end - 1]))
        --end;
    return end;
}

char* appendText(char* to, const char* text)
{
    const std::size_t length = std::strlen(text);
    std::memcpy(to, text, length);
    return to + length;
}

template <typename Integer>
char* appendNumber(char* to, Integer value)
{
    return std::to_chars(to, to + 24, value).ptr;
}

// Encodes the rows of one raster chunk. Each non-empty row goes to the
// stream as one write: its commands, packed bytes and padding laid out in one
// reused record buffer; only rows that are scaled or reversed are copied
// first, and only their span.
class RasterRowWriter {
public:
    RasterRowWriter(const RasterChunk& chunk, std::ostream& out)
        : chunk(chunk)
        , out(out)
        , map(chunk)
    {
        std::size_t widest = 0;
        for (const std::vector<std::uint8_t>& row : chunk.rows)
            widest = std::max(widest, row.size());
        work.resize(widest);
        if (!map.identity)
            scaled.resize(widest);
        record.resize(kCommandRoom + packBitsBound(widest) + 8);
    }

    void writeRows()
    {
        if (map.allZero)
            return;
        for (std::size_t r = 0; r < chunk.rows.size(); ++r)
            writeRow(r);
    }

private:
    // Room before the packed bytes for the row's four commands.
    static constexpr std::size_t kCommandRoom = 96;

    void writeRow(std::size_t r)
    {
        const std::vector<std::uint8_t>& row = chunk.rows[r];
        const std::size_t first = firstSignificant(map, row.data(), row.size());
        if (first == row.size())
            return;
        const std::size_t end = endOfSignificant(map, row.data(), row.size());
        const std::size_t count = end - first;

        const std::uint8_t* const span = spanToPack(row.data() + first, count);
        std::uint8_t* const packed = record.data() + kCommandRoom;
        const std::size_t length = packBitsInto(span, count, packed);
        // The PackBits no-op 0x80 pads the packed bytes to a multiple of 8.
        const std::size_t padded = (length + 7) / 8 * 8;
        std::memset(packed + length, 0x80, padded - length);

        char commands[kCommandRoom];
        char* to = commands;
        const std::int64_t dots = chunk.mode == RasterChunk::OneBitPerPixel ? static_cast<std::int64_t>(first) * 8
                                                                            : static_cast<std::int64_t>(first);
        const auto signedCount = static_cast<std::int64_t>(count);
        to = appendNumber(appendText(to, "\033*p"), unsigned32(dots + chunk.x));
        to = appendNumber(appendText(to, "X\033*p"), unsigned32(static_cast<std::int64_t>(r) + chunk.y));
        to = appendNumber(appendText(to, "Y\033*b"), reverse ? -signedCount : signedCount);
        to = appendNumber(appendText(to, "A\033*b"), unsigned32(static_cast<std::int64_t>(padded)));
        to = appendText(to, "W");
        const auto commandBytes = static_cast<std::size_t>(to - commands);
        std::uint8_t* const start = packed - commandBytes;
        std::memcpy(start, commands, commandBytes);
        out.write(reinterpret_cast<const char*>(start), static_cast<std::streamsize>(commandBytes + padded));
        reverse = !reverse;
    }

    // The bytes to pack for a span of a row: scaled and, on a reverse row,
    // in reverse byte order. Only the byte order changes; the bits inside a
    // byte keep theirs.
    const std::uint8_t* spanToPack(const std::uint8_t* source, std::size_t count)
    {
        if (map.identity && !reverse)
            return source;
        if (!map.identity) {
            std::uint8_t* const target = reverse ? scaled.data() : work.data();
            scaleLevels(source, count, chunk.power, map.table, target);
            source = target;
        }
        if (reverse)
            ByteScan::reverseCopy(source, count, work.data());
        return work.data();
    }

    const RasterChunk& chunk;
    std::ostream& out;
    const LevelMap map;
    bool reverse = false;
    std::vector<std::uint8_t> scaled;
    std::vector<std::uint8_t> work;
    std::vector<std::uint8_t> record;
};

} // namespace

void KorrinVexaDriver::writeDataFile(const DeviceJob& job, std::ostream& out)
{
    try {
        writeJobHeader(job.name, job.headerFlag, job.resolution, out);
    } catch (const std::invalid_argument& refused) {
        throw std::invalid_argument(std::string("KorrinVexaDriver: ") + refused.what());
    }
    if (job.chunks.empty() || dynamic_cast<const RasterChunk*>(job.chunks.front()) == nullptr)
        writeBlankRaster(job.resolution, out);
    for (std::size_t i = 0; i < job.chunks.size(); ++i) {
        const Job::Chunk* chunk = job.chunks[i];
        try {
            if (const auto* raster = dynamic_cast<const RasterChunk*>(chunk))
                writeRasterChunk(*raster, out);
            else if (const auto* vector = dynamic_cast<const VectorChunk*>(chunk))
                writeVectorChunk(*vector, out);
        } catch (const std::invalid_argument& refused) {
            throw std::invalid_argument("KorrinVexaDriver: chunk " + std::to_string(i + 1) + ", " + refused.what());
        }
    }
    if (job.chunks.empty() || dynamic_cast<const VectorChunk*>(job.chunks.back()) == nullptr)
        writeEmptyVectorSection(out);
    writeTrailer(out);
}

void KorrinVexaDriver::writeJobHeader(const std::string& jobName, bool headerFlag, std::int32_t resolution,
                                      std::ostream& out)
{
    requireNotNegative("resolution", resolution);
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
    requireNotNegative("resolution", resolution);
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
    checkRasterHeader(chunk);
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
    // The section is built whole first, so that a value the engraver cannot
    // read leaves nothing of it in the stream.
    std::string section = "\033%1BIN;PU0,0;";
    bool runOpen = false;
    for (std::size_t i = 0; i < chunk.commands.size(); ++i) {
        const VectorCommand& command = chunk.commands[i];
        if (runOpen && command.type != VectorCommand::LineTo) {
            section += ';';
            runOpen = false;
        }
        appendCommand(section, command, i, runOpen);
        runOpen = runOpen || command.type == VectorCommand::LineTo;
    }
    section += "WF0;";
    out.write(section.data(), static_cast<std::streamsize>(section.size()));
}

} // namespace Lumbra::Drivers
