// The raster sections of a data file decoded the way the engraver reads
// them: settings, then rows placed by their cursor commands, each row's
// PackBits data unpacked and, for a row sent right to left (negative byte
// count), turned back into left-to-right order.
#pragma once

#include "DataFileSections.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// One row as the engraver places it.
struct DecodedRasterRow {
    std::uint32_t xDots = 0; // left end of the span: dots from the bed's left edge
    std::uint32_t yDots = 0; // dots from the bed's top edge
    bool reversed = false;   // sent right to left
    std::vector<std::uint8_t> bytes; // left to right: 8 dots a byte (mode 0) or one level a dot (mode 1)
};

struct DecodedRaster {
    enum Mode { OneBitPerDot = 0, LevelPerDot = 1 };

    std::int64_t dpi = 0;           // "\e*t<dpi>R"
    std::int64_t power = 0;         // "\e&y<power>P", percent
    std::int64_t speed = 0;         // "\e&z<speed>S"
    std::int64_t extraDeviceUnits = 0; // "\e&y<n>A", the extra value in device units
    std::int64_t heightRows = 0;    // "\e*r<height>T"
    std::int64_t widthDots = 0;     // "\e*r<width>S"
    int mode = OneBitPerDot;        // "\e*b2M" or "\e*b7MLT"
    std::vector<DecodedRasterRow> rows; // in the order they were sent
};

// The bytes that PackBits data unpacks to: a control byte n from 0 to 127
// takes the next n + 1 bytes as they are, one from -127 to -1 repeats the
// next byte 1 - n times, -128 (0x80) does nothing. Throws DataFileError (at
// `offset` plus the position of the control byte) when a run reaches past
// the end of `packed` or the result would exceed `limit` bytes.
std::vector<std::uint8_t> unpackBits(const std::string& packed, std::size_t offset, std::size_t limit);

// The raster of one raster section (DataFileSection::Raster). Throws
// DataFileError for: a command the engraver does not know inside the
// section, a format other than 2M and 7MLT, rows before "\e*r1A" or without
// their cursor and count, a count of 0 or of more than 2^20 bytes, data that
// unpack to a length other than the count, a cursor outside 0 to 2^32 - 1,
// and all the rows of one file decoding to more than `byteLimit` bytes (the
// caller passes what is left of its limit and subtracts what was used).
DecodedRaster decodeRasterSection(const DataFileSection& section, std::uint64_t& byteLimit);

// Every raster section of `bytes` decoded, in file order; throws
// DataFileError as splitDataFile and decodeRasterSection do. The rows of one
// file may decode to at most 1 GiB.
std::vector<DecodedRaster> decodeRasterSections(const std::string& bytes);

} // namespace host
