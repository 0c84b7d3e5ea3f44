// Reading an engraver data file back, independently of the driver that wrote
// it: the file split into its PJL frame, its PCL set-up and raster sections
// and its HP-GL vector sections, by the escape sequences alone.
//
// The grammar read: a PCL escape sequence is ESC, a parameterised character
// (0x21 to 0x2F), an optional group character (0x60 to 0x7E), an optional
// signed decimal value and a terminating character (0x40 to 0x5E); "\e*b<n>W"
// is followed by n data bytes and "\e*b7M" by the device's "LT". A two-byte
// sequence is ESC and one character from 0x30 to 0x7E ("\eE", the reset).
// "\e%-12345X" (the universal exit) and "@PJL" lines ended by CR LF are PJL;
// "\e%1B" enters HP-GL, whose text runs to the next ESC or the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

// A data file that cannot be read back; what() is one line naming the byte
// offset where reading stopped and why.
class DataFileError : public std::runtime_error {
public:
    DataFileError(std::size_t offset, const std::string& problem);
};

// One PCL escape sequence.
struct PclCommand {
    std::size_t offset = 0;   // of its ESC in the file
    std::size_t end = 0;      // one past its last byte, data bytes included
    char parameterised = 0;   // '*', '&', '%'; 0 for a two-byte sequence
    char group = 0;           // 'b', 'p', 'r', 't', 'u', 'l', 'y', 'z'; 0 for none
    char terminator = 0;      // 'W', 'A', ...; the second byte of a two-byte sequence
    bool hasValue = false;
    std::int64_t value = 0;   // at most 18 digits
    std::size_t dataOffset = 0; // for "\e*b<n>W": where its n data bytes start
};

// The PCL escape sequence at `offset`, which holds an ESC. Throws
// DataFileError for a sequence that breaks the grammar above, a value of
// more than 18 digits, a negative data length and data that run past the end.
PclCommand readPclCommand(const std::string& bytes, std::size_t offset);

struct DataFileSection {
    enum Kind {
        Pjl,    // the universal exit and the PJL lines around it
        Pcl,    // PCL commands outside raster sections (reset, job set-up)
        Raster, // "\e*t<dpi>R" up to and including "\e*rC"
        Vector, // "\e%1B" and the HP-GL text after it
    };
    Kind kind = Pcl;
    std::size_t offset = 0; // of the section's first byte in the file
    std::string bytes;      // the section as it stands in the file
};

// The sections of a data file in file order; neighbouring PJL or PCL pieces
// form one section. An empty file gives no section. Throws DataFileError for
// a byte outside any section, a raster section without its end, a malformed
// escape sequence or a PJL line without its CR LF.
std::vector<DataFileSection> splitDataFile(const std::string& bytes);

// The HP-GL text of a vector section, without its "\e%1B".
std::string hpglText(const DataFileSection& vectorSection);

} // namespace host
