// Splitting a data file by its escape sequences.
#include "DataFileSections.h"

#include <algorithm>

namespace host {
namespace {

// Walks the file's bytes from front to back and cuts them into consecutive sections, so joining
// the sections gives the file again. splitDataFile looks at the piece under its offset, lets
// pjlLineEnd, readPclCommand or rasterSectionEnd say where it ends, and hands the range to append.
// Each step moves the offset to that end, one past the last byte. Whatever fits no piece ends the
// walk with a DataFileError holding a byte offset.
constexpr char kEscape = '\x1B';
constexpr int kMaxValueDigits = 18;
const std::string kPjlPrefix = "@PJL";
const std::string kEnterHpgl = "\x1B%1B";

// Compares the byte as 0 to 255: where char is signed, a byte such as 0x9B would otherwise be
// negative.
bool inRange(char c, int low, int high)
{
    const int value = static_cast<unsigned char>(c);
    return value >= low && value <= high;
}

// The '-' lies outside the group range, so readPclCommand leaves the group 0 and reads -12345 as
// the value.
bool isUniversalExit(const PclCommand& command)
{
    return command.parameterised == '%' && command.group == 0 && command.hasValue && command.value == -12345
        && command.terminator == 'X';
}

bool isEnterHpgl(const PclCommand& command)
{
    return command.parameterised == '%' && command.group == 0 && command.hasValue && command.value == 1
        && command.terminator == 'B';
}

// Leaves the value out of the comparison, so a raster section opens at "\e*t600R" as well as at
// "\e*t300R".
bool is(const PclCommand& command, char parameterised, char group, char terminator)
{
    return command.parameterised == parameterised && command.group == group && command.terminator == terminator;
}

// Appends to the last section when it is of the same kind, else starts one.
void append(std::vector<DataFileSection>& sections, DataFileSection::Kind kind, const std::string& bytes,
            std::size_t from, std::size_t to)
{
    // Raster and vector pieces open a section even after one of their own kind, which keeps two
    // neighbouring rasters apart; only PJL and PCL pieces are merged.
    if (sections.empty() || sections.back().kind != kind || kind == DataFileSection::Raster
        || kind == DataFileSection::Vector) {
        DataFileSection section;
        section.kind = kind;
        section.offset = from;
        sections.push_back(section);
    }
    sections.back().bytes.append(bytes, from, to - from);
}

std::size_t pjlLineEnd(const std::string& bytes, std::size_t offset)
{
    const std::size_t end = bytes.find("\r\n", offset);
    if (end == std::string::npos)
        throw DataFileError(offset, "a PJL line without its CR LF");
    // The CR LF stays in the section, so the next piece starts right after it.
    return end + 2;
}

// One past the raster section that starts at `offset`: its "\e*rC".
std::size_t rasterSectionEnd(const std::string& bytes, std::size_t offset)
{
    // Starts on the opening "\e*t...R" itself, which is read again here as an ordinary command.
    std::size_t at = offset;
    while (at < bytes.size()) {
        if (bytes[at] != kEscape)
            throw DataFileError(at, "a byte that is no PCL command inside a raster section");
        const PclCommand command = readPclCommand(bytes, at);
        // The end lies past any data bytes, so an ESC value inside row data is not taken for a
        // command.
        at = command.end;
        if (is(command, '*', 'r', 'C'))
            return at;
    }
    throw DataFileError(offset, "a raster section without its end (ESC * r C)");
}

} // namespace

DataFileError::DataFileError(std::size_t offset, const std::string& problem)
    : std::runtime_error("data file, byte " + std::to_string(offset) + ": " + problem)
{
}

PclCommand readPclCommand(const std::string& bytes, std::size_t offset)
{
    PclCommand command;
    command.offset = offset;
    std::size_t at = offset + 1;
    if (at >= bytes.size())
        throw DataFileError(offset, "the file ends inside an escape sequence");
    // The two-byte range 0x30 to 0x7E and the parameterised range 0x21 to 0x2F do not overlap, so
    // this one byte decides the form.
    if (inRange(bytes[at], 0x30, 0x7E)) {
        command.terminator = bytes[at];
        command.end = at + 1;
        return command;
    }
    if (!inRange(bytes[at], 0x21, 0x2F))
        throw DataFileError(offset, "an escape sequence of an unknown kind");
    command.parameterised = bytes[at++];
    if (at < bytes.size() && inRange(bytes[at], 0x60, 0x7E))
        command.group = bytes[at++];
    const bool negative = at < bytes.size() && bytes[at] == '-';
    if (at < bytes.size() && (bytes[at] == '-' || bytes[at] == '+'))
        ++at;
    // Eighteen digits reach at most 10^18 - 1, which a signed 64-bit value holds, so the
    // multiplication below cannot overflow.
    int digits = 0;
    while (at < bytes.size() && inRange(bytes[at], '0', '9')) {
        if (++digits > kMaxValueDigits)
            throw DataFileError(offset, "a value of more than 18 digits");
        command.value = command.value * 10 + (bytes[at++] - '0');
    }
    command.hasValue = digits > 0;
    if (negative)
        command.value = -command.value;
    if (at >= bytes.size())
        throw DataFileError(offset, "the file ends inside an escape sequence");
    if (!inRange(bytes[at], 0x40, 0x5E))
        throw DataFileError(offset, "an escape sequence without its terminating character");
    command.terminator = bytes[at++];
    command.end = at;
    // For "\e*b3W" and three data bytes at offset 0, dataOffset becomes 5 and end 8.
    if (is(command, '*', 'b', 'W')) {
        if (!command.hasValue || command.value < 0)
            throw DataFileError(offset, "raster data without a length");
        command.dataOffset = at;
        // Compares with the bytes left instead of adding to the offset, so a huge length cannot
        // wrap around; `at` is at most the file's size here.
        if (std::uint64_t(command.value) > bytes.size() - at)
            throw DataFileError(offset, "raster data of " + std::to_string(command.value)
                                            + " bytes run past the end of the file");
        command.end = at + std::size_t(command.value);
    } else if (is(command, '*', 'b', 'M') && command.value == 7) {
        // At the very end of the file this compares an empty or shorter piece, which differs from
        // "LT" and is refused too.
        if (bytes.compare(at, 2, "LT") != 0)
            throw DataFileError(offset, "the level format ESC * b 7 M without its LT");
        command.end = at + 2;
    }
    return command;
}

std::vector<DataFileSection> splitDataFile(const std::string& bytes)
{
    std::vector<DataFileSection> sections;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.compare(at, kPjlPrefix.size(), kPjlPrefix) == 0) {
            const std::size_t end = pjlLineEnd(bytes, at);
            append(sections, DataFileSection::Pjl, bytes, at, end);
            at = end;
            continue;
        }
        if (bytes[at] != kEscape)
            throw DataFileError(at, "a byte outside any section");
        const PclCommand command = readPclCommand(bytes, at);
        if (isUniversalExit(command)) {
            append(sections, DataFileSection::Pjl, bytes, at, command.end);
            at = command.end;
        } else if (isEnterHpgl(command)) {
            // Without a further ESC, find gives npos, and the minimum turns that into the end of
            // the file.
            const std::size_t end = std::min(bytes.find(kEscape, command.end), bytes.size());
            append(sections, DataFileSection::Vector, bytes, at, end);
            at = end;
        } else if (is(command, '*', 't', 'R')) {
            const std::size_t end = rasterSectionEnd(bytes, at);
            append(sections, DataFileSection::Raster, bytes, at, end);
            at = end;
        } else {
            append(sections, DataFileSection::Pcl, bytes, at, command.end);
            at = command.end;
        }
    }
    return sections;
}

std::string hpglText(const DataFileSection& vectorSection)
{
    // The minimum keeps substr from throwing for a section shorter than the prefix; such a section
    // gives an empty text.
    return vectorSection.bytes.substr(std::min(kEnterHpgl.size(), vectorSection.bytes.size()));
}

} // namespace host
