// Decoding raster sections: the settings commands, the cursor and count of
// each row, PackBits and the serpentine direction.
#include "RasterReadback.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace host {
namespace {

constexpr std::int64_t kMaxRowBytes = std::int64_t(1) << 20;
// The budget for the unpacked rows of all raster sections of one file together, not for each
// section.
constexpr std::uint64_t kMaxFileRowBytes = std::uint64_t(1) << 30;
constexpr std::int64_t kMaxCursor = 0xFFFFFFFFll;

bool is(const PclCommand& command, char parameterised, char group, char terminator)
{
    return command.parameterised == parameterised && command.group == group && command.terminator == terminator;
}

// The row being read: its cursor and count come before its data.
struct PendingRow {
    std::optional<std::int64_t> x;
    std::optional<std::int64_t> y;
    std::optional<std::int64_t> count;
};

std::uint32_t cursorOf(const PclCommand& command)
{
    if (!command.hasValue || command.value < 0 || command.value > kMaxCursor)
        throw DataFileError(command.offset, "a cursor position outside 0 to 4294967295");
    return std::uint32_t(command.value);
}

class SectionDecoder {
public:
    // Both references are kept: the section must outlive the decoder, and the caller's byteLimit
    // goes down with each row decoded.
    SectionDecoder(const DataFileSection& section, std::uint64_t& byteLimit)
        : section(section), byteLimit(byteLimit)
    {
    }

    DecodedRaster decode()
    {
        std::size_t at = 0;
        while (at < section.bytes.size()) {
            const PclCommand command = readPclCommand(section.bytes, at);
            take(command);
            // The end lies past the command's data bytes, so packed row data are never read as
            // commands.
            at = command.end;
        }
        return raster;
    }

private:
    // Command offsets count from the start of the section's bytes; a command at 20 in a section at
    // 1000 is reported at 1020.
    std::size_t fileOffset(const PclCommand& command) const { return section.offset + command.offset; }

    [[noreturn]] void refuse(const PclCommand& command, const std::string& problem) const
    {
        throw DataFileError(fileOffset(command), problem);
    }

    std::int64_t valueOf(const PclCommand& command) const
    {
        if (!command.hasValue)
            refuse(command, "a raster setting without its value");
        return command.value;
    }

    // Settings are taken wherever they stand in the section, and a repeated one replaces the
    // earlier value. What matches no setting falls through to takeRowCommand, which refuses
    // anything that is not part of a row.
    void take(const PclCommand& command)
    {
        if (is(command, '*', 't', 'R'))
            raster.dpi = valueOf(command);
        else if (is(command, '*', 'r', 'F') || is(command, '&', 'y', 'O'))
            valueOf(command); // presentation and a constant device command: carried, not used
        else if (is(command, '&', 'y', 'P'))
            raster.power = valueOf(command);
        else if (is(command, '&', 'z', 'S'))
            raster.speed = valueOf(command);
        else if (is(command, '&', 'y', 'A'))
            raster.extraDeviceUnits = valueOf(command);
        else if (is(command, '*', 'r', 'T'))
            raster.heightRows = valueOf(command);
        else if (is(command, '*', 'r', 'S'))
            raster.widthDots = valueOf(command);
        else if (is(command, '*', 'b', 'M'))
            takeFormat(command);
        else if (is(command, '*', 'r', 'A'))
            started = true;
        else if (is(command, '*', 'r', 'C'))
            started = false;
        else
            takeRowCommand(command);
    }

    void takeFormat(const PclCommand& command)
    {
        if (command.value == 2)
            raster.mode = DecodedRaster::OneBitPerDot;
        else if (command.value == 7)
            raster.mode = DecodedRaster::LevelPerDot;
        else
            refuse(command, "a raster format other than 2M and 7MLT");
    }

    void takeRowCommand(const PclCommand& command)
    {
        const bool rowCommand = is(command, '*', 'p', 'X') || is(command, '*', 'p', 'Y') || is(command, '*', 'b', 'A')
            || is(command, '*', 'b', 'W');
        // Tested before started, so an unknown command is reported as such even outside the raster
        // rows.
        if (!rowCommand)
            refuse(command, "a command the engraver does not take inside a raster section");
        if (!started)
            refuse(command, "a raster row outside ESC * r 1 A ... ESC * r C");
        if (is(command, '*', 'p', 'X'))
            row.x = cursorOf(command);
        else if (is(command, '*', 'p', 'Y'))
            row.y = cursorOf(command);
        else if (is(command, '*', 'b', 'A'))
            takeCount(command);
        else
            takeData(command);
    }

    // The sign carries the direction and the magnitude the unpacked length: -200 announces 200
    // bytes sent in reverse. The limits also keep the later llabs from overflowing.
    void takeCount(const PclCommand& command)
    {
        const std::int64_t count = valueOf(command);
        if (count == 0 || count > kMaxRowBytes || count < -kMaxRowBytes)
            refuse(command, "a row byte count of " + std::to_string(count) + " (1 to 1048576 bytes either way)");
        row.count = count;
    }

    void takeData(const PclCommand& command)
    {
        // The optionals tell a cursor at 0, which is valid, from one that was not sent.
        if (!row.x || !row.y || !row.count)
            refuse(command, "raster data without the cursor and byte count of its row");
        const std::size_t length = std::size_t(std::llabs(*row.count));
        // byteLimit is what earlier rows have left of the budget, while the message names the
        // whole of it. Testing the announced length first means nothing is unpacked for a row that
        // would exceed it.
        if (length > byteLimit)
            refuse(command, "the raster rows decode to more than " + std::to_string(kMaxFileRowBytes) + " bytes");
        DecodedRasterRow decoded;
        decoded.xDots = std::uint32_t(*row.x);
        decoded.yDots = std::uint32_t(*row.y);
        decoded.reversed = *row.count < 0;
        const std::string packed = section.bytes.substr(command.dataOffset, command.end - command.dataOffset);
        decoded.bytes = unpackBits(packed, section.offset + command.dataOffset, length);
        // unpackBits throws as soon as the data would exceed length, so only rows that come out
        // too short are caught here.
        if (decoded.bytes.size() != length)
            refuse(command, "a row whose data unpack to " + std::to_string(decoded.bytes.size())
                                + " bytes where its count says " + std::to_string(length));
        // Puts the bytes in the order of a forward row: 1, 2, 3 under a count of -3 is stored as
        // 3, 2, 1. Only whole bytes change places, not the bits within them, and the reversed flag
        // stays set to record how the row was sent.
        if (decoded.reversed)
            std::reverse(decoded.bytes.begin(), decoded.bytes.end());
        byteLimit -= length;
        raster.rows.push_back(std::move(decoded));
        // Forgets the cursor and count, so the next row must bring all three of its own and cannot
        // inherit a stale position.
        row = PendingRow();
    }

    const DataFileSection& section;
    std::uint64_t& byteLimit;
    DecodedRaster raster;
    PendingRow row;
    bool started = false;
};

} // namespace

// Expands PackBits data to at most limit bytes and throws DataFileError beyond that. The offset is
// where packed starts in the file and serves only to place errors. Empty input gives an empty
// result.
std::vector<std::uint8_t> unpackBits(const std::string& packed, std::size_t offset, std::size_t limit)
{
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    while (at < packed.size()) {
        // The cast is needed because plain char may be unsigned, and the sign chooses between a
        // literal run and a repeat.
        const int control = static_cast<signed char>(packed[at]);
        const std::size_t controlAt = at++;
        // -128 is PackBits' no-operation: it yields nothing and has no byte after it.
        if (control == -128)
            continue;
        // A control of 2 copies the next 3 bytes as they are; 0xFE, which is -2, repeats the next
        // byte 3 times. Either kind yields at most 128 bytes.
        const std::size_t length = control >= 0 ? std::size_t(control) + 1 : std::size_t(1 - control);
        if (bytes.size() + length > limit)
            throw DataFileError(offset + controlAt, "PackBits data that unpack to more than " + std::to_string(limit)
                                                        + " bytes");
        if (control >= 0) {
            // Since at never passes packed.size(), the subtraction cannot wrap; a run that ends
            // exactly with the data is accepted.
            if (length > packed.size() - at)
                throw DataFileError(offset + controlAt, "a PackBits literal run past the end of its data");
            bytes.insert(bytes.end(), packed.begin() + std::ptrdiff_t(at), packed.begin() + std::ptrdiff_t(at + length));
            at += length;
        } else {
            if (at >= packed.size())
                throw DataFileError(offset + controlAt, "a PackBits repeat without its byte");
            bytes.insert(bytes.end(), length, static_cast<std::uint8_t>(packed[at++]));
        }
    }
    return bytes;
}

// Lowers byteLimit by the unpacked size of the section's rows, so one variable passed to several
// calls bounds their total.
DecodedRaster decodeRasterSection(const DataFileSection& section, std::uint64_t& byteLimit)
{
    return SectionDecoder(section, byteLimit).decode();
}

// Returns the raster sections in the order splitDataFile gives them and skips other kinds. An
// error in any of them throws, so no partial list is returned.
std::vector<DecodedRaster> decodeRasterSections(const std::string& bytes)
{
    std::vector<DecodedRaster> rasters;
    std::uint64_t byteLimit = kMaxFileRowBytes;
    for (const DataFileSection& section : splitDataFile(bytes)) {
        if (section.kind == DataFileSection::Raster)
            rasters.push_back(decodeRasterSection(section, byteLimit));
    }
    return rasters;
}

} // namespace host
