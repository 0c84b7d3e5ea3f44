// The data file byte for byte: job frame, raster sections with serpentine
// PackBits rows, HP-GL vector sections, the order of sections for different
// chunk lists, and formatting that does not follow the host's locale.
#include "KorrinVexaDriver.h"
#include "PackBits.h"

#include "support/TestJobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

using Lumbra::Drivers::DeviceJob;
using Lumbra::Drivers::KorrinVexaDriver;
using Lumbra::Job::Chunk;
using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorChunk;
using Lumbra::Job::VectorCommand;
using namespace enginetest;

namespace {

// Has to stay above the constants below, which are built from it in order of definition. Keeping
// the escape byte in its own string also prevents a following letter such as E from being read as
// another hexadecimal digit of "\x1B".
const std::string E = "\x1B";

// Header of a job named J1 without the header flag at 600 dpi. The tests of whole data files rely
// on their job helper using these same values.
const std::string kHeader = E + "%-12345X@PJL JOB NAME=J1\r\n" + E + "E@PJL ENTER LANGUAGE=PCL\r\n" + E + "&y0A" + E
    + "&y0C" + E + "&y0Z" + E + "&l0U" + E + "&l0Z" + E + "&u600D" + E + "*p0X" + E + "*p0Y";
// A complete raster section with no rows between its start and end, expected when the chunk list
// does not begin with a raster chunk.
const std::string kBlankRaster = E + "*t600R" + E + "*r0F" + E + "&y20P" + E + "&z100S" + E + "&y0A" + E + "*r334T"
    + E + "*r339S" + E + "*b2M" + E + "&y0O" + E + "*r1A" + E + "*rC";
// The frame of a vector section without commands, expected when the chunk list does not end with a
// vector chunk.
const std::string kEmptyVector = E + "%1BIN;PU0,0;WF0;";
const std::string kTrailer = E + "E" + E + "%-12345X@PJL EOJ \r\n";

// The encoded rows of a raster section: what lies between start and end of
// raster graphics.
std::string rowsOf(const std::string& section)
{
    // Checks both ends before cutting. The length test keeps the subtraction below from wrapping,
    // and the marker text returned on failure cannot equal any expected rows.
    const std::string start = E + "*r1A";
    const std::string end = E + "*rC";
    const std::size_t from = section.find(start);
    if (from == std::string::npos || section.size() < from + start.size() + end.size()
        || section.compare(section.size() - end.size(), end.size(), end) != 0)
        return "<malformed section>";
    return section.substr(from + start.size(), section.size() - from - start.size() - end.size());
}

std::string padding(std::size_t count)
{
    // 0x80 is the PackBits no-operation, so these bytes fill the block without adding pixels.
    return std::string(count, '\x80');
}

// Thousands grouped with '.', as many European locales do.
class GroupingNumpunct : public std::numpunct<char> {
protected:
    char do_thousands_sep() const override { return '.'; }
    char do_decimal_point() const override { return ','; }
    // The character is the group size 3 and not the digit '3'. With this facet 12002 is printed as
    // 12.002.
    std::string do_grouping() const override { return "\3"; }
};

} // namespace

// Consecutive lines share one PD, which stays open until another command ends it; a run still open
// at the end goes straight into WF0 without a semicolon. Speed and power are filled to three
// characters and frequency to four, so 5 becomes 005 and 20 becomes 0020, while 2.5 already has
// three.
TEST(JobEncoding, VectorSections)
{
    struct Case {
        const char* name;
        std::vector<VectorCommand> commands;
        std::string expected; // between "IN;PU0,0;" and the closing "WF0;"
    };
    // Extra values are divided by 0.0252 and cut towards zero: 1.0 gives 39.68 and so 39, -1.0
    // gives -39. For 2.52 the quotient lands just under 100 in floating point, hence 99. Numbers
    // keep six significant digits, so 123456.7 becomes 123457.
    const Case cases[] = {
        {"no commands", {}, ""},
        {"moves and a run of lines",
         {command(VectorCommand::SetSpeed, 50), command(VectorCommand::MoveTo, 10, 20),
          command(VectorCommand::LineTo, 30, 40), command(VectorCommand::LineTo, 50, 60),
          command(VectorCommand::MoveTo, 0, 0)},
         "ZS050;PU10,20;PD30,40,50,60;PU0,0;"},
        {"settings mnemonics and widths",
         {command(VectorCommand::SetSpeed, 50), command(VectorCommand::SetPower, 5),
          command(VectorCommand::SetFrequency, 1600), command(VectorCommand::SetFrequency, 20),
          command(VectorCommand::SetSpeed, 2.5), command(VectorCommand::SetPower, 100)},
         "ZS050;YP005;XR1600;XR0020;ZS2.5;YP100;"},
        {"extra values in device units",
         {command(VectorCommand::SetExtraValue, 1.0), command(VectorCommand::SetExtraValue, 2.52),
          command(VectorCommand::SetExtraValue, -1.0), command(VectorCommand::SetExtraValue, 0.0)},
         "WF39;WF99;WF-39;WF0;"},
        {"a run still open at the end is not closed",
         {command(VectorCommand::MoveTo, 1, 2), command(VectorCommand::LineTo, 3, 4)}, "PU1,2;PD3,4"},
        {"a settings command closes a run",
         {command(VectorCommand::LineTo, 1, 1), command(VectorCommand::SetPower, 20),
          command(VectorCommand::LineTo, 2, 2)},
         "PD1,1;YP020;PD2,2"},
        {"fractions and six significant digits",
         {command(VectorCommand::MoveTo, 12.5, 0.25), command(VectorCommand::MoveTo, 14409, 123456.7)},
         "PU12.5,0.25;PU14409,123457;"},
        {"the largest and smallest plain numbers",
         {command(VectorCommand::MoveTo, 999999.4, -999999), command(VectorCommand::LineTo, 0.0001, -0.000123456789),
          command(VectorCommand::SetFrequency, 999999), command(VectorCommand::SetSpeed, 0.5)},
         "PU999999,-999999;PD0.0001,-0.000123457;XR999999;ZS0.5;"},
        {"magnitudes below 0.0001 are written as 0",
         {command(VectorCommand::MoveTo, 1e-5, -3e-17), command(VectorCommand::SetPower, 1e-9)}, "PU0,0;YP000;"},
        {"minus zero", {command(VectorCommand::MoveTo, -0.0, 0), command(VectorCommand::SetSpeed, -0.0)},
         "PU-0,0;ZS000;"},
        {"unknown types are skipped after closing the run",
         {command(VectorCommand::LineTo, 1, 1), command(9, 5, 5), command(VectorCommand::LineTo, 2, 2)},
         "PD1,1;PD2,2"},
    };
    for (const Case& c : cases) {
        const auto chunk = vectorChunk(c.commands);
        EXPECT_EQ(vectorSectionOf(*chunk), E + "%1BIN;PU0,0;" + c.expected + "WF0;") << c.name;
    }
}

TEST(JobEncoding, TwoRowsOfOneBitPixels)
{
    const auto chunk = rasterChunk(RasterChunk::OneBitPerPixel, 10, 20, {{0x00, 0xF0, 0x00}, {0x01, 0x02, 0x02, 0x02}});
    // Two rows give *r2T, and 24 is the width of the first row, 3 bytes of 8 dots. In the packed
    // data 00 introduces one literal byte and FE, which is 254, repeats the next byte 257 - 254 =
    // 3 times.
    const std::string expected = E + "*t600R" + E + "*r0F" + E + "&y100P" + E + "&z100S" + E + "&y39A" + E + "*r2T" + E
        + "*r24S" + E + "*b2M" + E + "&y0O" + E + "*r1A"
        // forward: the span is the one byte F0 at byte 1, so dot 1 * 8 + 10
        + E + "*p18X" + E + "*p20Y" + E + "*b1A" + E + "*b8W" + bytes({0x00, 0xF0}) + padding(6)
        // reverse: the span 01 02 02 02 goes out as 02 02 02 01
        + E + "*p10X" + E + "*p21Y" + E + "*b-4A" + E + "*b8W" + bytes({0xFE, 0x02, 0x00, 0x01}) + padding(4)
        + E + "*rC";
    EXPECT_EQ(rasterSectionOf(*chunk), expected);
}

// Compares only the row part of the section, so each case shows where a span starts, its signed
// count, its padded length and its packed bytes.
TEST(JobEncoding, RasterRows)
{
    struct Case {
        const char* name;
        std::int32_t mode;
        std::int32_t x;
        std::int32_t y;
        std::int32_t power;
        std::vector<Row> rows;
        std::string expected;
    };
    // Half power turns 0 100 1 0 100 into 0 50 0 0 50: the span starts at pixel 1, x becomes 5 + 1
    // = 6, and FF 00 packs the two inner zeros. 300 percent of 100 is 300, whose low byte is 44. A
    // position of -10 is written as 2^32 - 10 = 4294967286. Y counts skipped rows as well, so the
    // third row is at 2 although it is only the second one sent.
    const Case cases[] = {
        {"an all-zero row keeps the alternation", RasterChunk::OneBitPerPixel, 0, 0, 100,
         {{0x0F}, {0x00, 0x00}, {0xF0}},
         E + "*p0X" + E + "*p0Y" + E + "*b1A" + E + "*b8W" + bytes({0x00, 0x0F}) + padding(6) + E + "*p0X" + E
             + "*p2Y" + E + "*b-1A" + E + "*b8W" + bytes({0x00, 0xF0}) + padding(6)},
        {"empty rows send nothing", RasterChunk::OneBitPerPixel, 0, 0, 100, {{}, {}}, ""},
        {"a packed length of 8 needs no padding", RasterChunk::OneBitPerPixel, 0, 0, 100,
         {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}},
         E + "*p0X" + E + "*p0Y" + E + "*b7A" + E + "*b8W" + bytes({0x06, 1, 2, 3, 4, 5, 6, 7})},
        {"levels scaled by half power", RasterChunk::LevelPerPixel, 5, 7, 50, {{0x00, 100, 1, 0, 100}},
         E + "*p6X" + E + "*p7Y" + E + "*b4A" + E + "*b8W" + bytes({0x00, 50, 0xFF, 0x00, 0x00, 50}) + padding(2)},
        {"a row scaled to zero neither sends nor turns", RasterChunk::LevelPerPixel, 0, 0, 50,
         {{1, 1}, {0, 100}, {100, 0}},
         E + "*p1X" + E + "*p1Y" + E + "*b1A" + E + "*b8W" + bytes({0x00, 50}) + padding(6) + E + "*p0X" + E
             + "*p2Y" + E + "*b-1A" + E + "*b8W" + bytes({0x00, 50}) + padding(6)},
        {"zero power sends no rows", RasterChunk::LevelPerPixel, 0, 0, 0, {{100, 100}, {50}}, ""},
        {"300 percent keeps the low bits", RasterChunk::LevelPerPixel, 0, 0, 300, {{100}},
         E + "*p0X" + E + "*p0Y" + E + "*b1A" + E + "*b8W" + bytes({0x00, 44}) + padding(6)},
        {"another mode counts dots like mode 1 but is not scaled", 2, 3, 0, 50, {{0, 100}},
         E + "*p4X" + E + "*p0Y" + E + "*b1A" + E + "*b8W" + bytes({0x00, 100}) + padding(6)},
        {"left of the bed wraps as unsigned", RasterChunk::OneBitPerPixel, -10, -1, 100, {{0xFF}},
         E + "*p4294967286X" + E + "*p4294967295Y" + E + "*b1A" + E + "*b8W" + bytes({0x00, 0xFF}) + padding(6)},
    };
    for (const Case& c : cases) {
        const auto chunk = rasterChunk(c.mode, c.x, c.y, c.rows, c.power);
        EXPECT_EQ(rowsOf(rasterSectionOf(*chunk)), c.expected) << c.name;
    }
}

// The values come from the chunk's fields and not from its rows: there are no rows here, yet
// height and width are written as set. Each field has a different value, so two swapped ones would
// be noticed.
TEST(JobEncoding, RasterSectionHeaders)
{
    auto chunk = rasterChunk(RasterChunk::LevelPerPixel, 0, 0, {});
    chunk->dpi = 300;
    chunk->power = 20;
    chunk->speed = 45;
    chunk->extraValue = 2.52;
    chunk->height = 12283;
    chunk->width = 14409;
    EXPECT_EQ(rasterSectionOf(*chunk), E + "*t300R" + E + "*r0F" + E + "&y20P" + E + "&z45S" + E + "&y99A" + E
                                           + "*r12283T" + E + "*r14409S" + E + "*b7MLT" + E + "&y0O" + E + "*r1A"
                                           + E + "*rC");
    // The same chunk encoded again in the other mode. The mode decides between *b7MLT and *b2M,
    // and a negative extra value keeps its sign.
    chunk->mode = RasterChunk::OneBitPerPixel;
    chunk->extraValue = -1.0;
    EXPECT_NE(rasterSectionOf(*chunk).find(E + "&y-39A" + E + "*r12283T" + E + "*r14409S" + E + "*b2M"),
              std::string::npos);
}

// Pins the constants that the data file tests below are put together from. The flagged header
// differs in three places: the name, &y1A for the flag and the resolution.
TEST(JobEncoding, JobHeaderAndBlankRaster)
{
    std::ostringstream header;
    KorrinVexaDriver::writeJobHeader("J1", false, 600, header);
    EXPECT_EQ(header.str(), kHeader);

    std::ostringstream flagged;
    KorrinVexaDriver::writeJobHeader("Plate 7", true, 1200, flagged);
    EXPECT_EQ(flagged.str(), E + "%-12345X@PJL JOB NAME=Plate 7\r\n" + E + "E@PJL ENTER LANGUAGE=PCL\r\n" + E
                                 + "&y1A" + E + "&y0C" + E + "&y0Z" + E + "&l0U" + E + "&l0Z" + E + "&u1200D" + E
                                 + "*p0X" + E + "*p0Y");

    std::ostringstream blank;
    KorrinVexaDriver::writeBlankRaster(600, blank);
    EXPECT_EQ(blank.str(), kBlankRaster);
}

TEST(JobEncoding, ControlBytesInTheJobNameCannotAddPjlCommands)
{
    std::ostringstream header;
    // The literal is split after \x1B because the following E would otherwise be taken into the
    // escape as a hexadecimal digit.
    KorrinVexaDriver::writeJobHeader("J1\r\n@PJL SET COPIES=99\r\n\x1B" "E\x7F", false, 600, header);
    // Carriage return, line feed, escape and 0x7F are dropped while printable characters stay. The
    // rest of the name therefore remains on the JOB line as plain text, and the first line break
    // is the header's own.
    EXPECT_EQ(header.str().substr(0, header.str().find("\r\n") + 2),
              E + "%-12345X@PJL JOB NAME=J1@PJL SET COPIES=99E\r\n");
    EXPECT_EQ(header.str().find("\r\n@PJL SET"), std::string::npos);
}

// The expected text is joined from sections written one by one, so this test is about order and
// fillers only. A blank raster comes first unless the first entry is a raster chunk, and an empty
// vector section comes last unless the last entry is a vector chunk. Skipped entries count as
// first or last too: a null before the raster still brings the blank raster.
TEST(JobEncoding, SectionsFollowTheChunkList)
{
    const auto raster = rasterChunk(RasterChunk::OneBitPerPixel, 0, 0, {{0x80}});
    const auto vector = vectorChunk({command(VectorCommand::MoveTo, 1, 2), command(VectorCommand::LineTo, 3, 4)});
    const std::string R = rasterSectionOf(*raster);
    const std::string V = vectorSectionOf(*vector);
    // A plain base object, neither raster nor vector, which the encoder has to pass over.
    Chunk other;
    struct Case {
        const char* name;
        std::vector<Chunk*> chunks;
        std::string sections; // between job header and trailer
    };
    const Case cases[] = {
        {"raster only", {raster.get()}, R + kEmptyVector},
        {"vector only", {vector.get()}, kBlankRaster + V},
        {"raster then vector", {raster.get(), vector.get()}, R + V},
        {"first chunk not raster", {vector.get(), raster.get(), vector.get()}, kBlankRaster + V + R + V},
        {"last chunk not vector", {raster.get(), vector.get(), raster.get()}, R + V + R + kEmptyVector},
        {"a chunk of another type is skipped", {&other}, kBlankRaster + kEmptyVector},
        {"another type between sections", {raster.get(), &other, vector.get()}, R + V},
        {"null entries are skipped", {nullptr, raster.get(), nullptr}, kBlankRaster + R + kEmptyVector},
        {"no chunks", {}, kBlankRaster + kEmptyVector},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dataFileOf(job(c.chunks)), kHeader + c.sections + kTrailer) << c.name;
}

TEST(JobEncoding, NumbersIgnoreTheGlobalLocaleAndTheStreamsFormat)
{
    // The first non-zero level is at pixel 2, so x becomes 12002. Numbers of four digits and more
    // are needed, since grouping leaves shorter ones unchanged.
    const auto raster = rasterChunk(RasterChunk::LevelPerPixel, 12000, 11000, {{0, 0, 100}});
    raster->width = 14409;
    const auto vector = vectorChunk({command(VectorCommand::SetFrequency, 1600), command(VectorCommand::MoveTo, 14409.5, 12283)});
    DeviceJob grouped = job({raster.get(), vector.get()});
    grouped.resolution = 1200;
    // Taken before the locale changes, as the reference for both outputs below.
    const std::string expected = dataFileOf(grouped);
    // Makes sure the reference really contains numbers that grouping or a decimal comma would
    // alter; otherwise the comparison would prove little.
    ASSERT_NE(expected.find(E + "*p12002X" + E + "*p11000Y"), std::string::npos);
    ASSERT_NE(expected.find("XR1600;PU14409.5,12283;"), std::string::npos);

    // The locale takes ownership of the facet and deletes it, so the bare new needs no matching
    // delete.
    const std::locale grouping(std::locale::classic(), new GroupingNumpunct);
    // The global locale applies to the whole process, and streams created from here on start with
    // it. It is put back before the checks, so that later tests and the failure messages are not
    // affected.
    const std::locale previous = std::locale::global(grouping);
    const std::string underGlobal = dataFileOf(grouped);
    std::ostringstream formatted;
    formatted.imbue(grouping);
    // Each of these settings would change a number if the writer used the stream as it finds it:
    // 600 would become 258 in hexadecimal, and a plus sign or two decimals would be added.
    formatted << std::hex << std::showpos << std::fixed << std::setprecision(2) << std::setfill('#');
    KorrinVexaDriver::writeDataFile(grouped, formatted);
    std::locale::global(previous);

    EXPECT_EQ(underGlobal, expected);
    EXPECT_EQ(formatted.str(), expected);
    // The writer may change the stream while it works but has to hand it back as it was: locale,
    // flags, precision and fill character.
    EXPECT_TRUE(formatted.getloc() == grouping) << "the caller's locale comes back";
    EXPECT_EQ(formatted.flags(), std::ios_base::skipws | std::ios_base::hex | std::ios_base::showpos | std::ios_base::fixed);
    EXPECT_EQ(formatted.precision(), 2);
    EXPECT_EQ(formatted.fill(), '#');
}

// The bad command always follows a valid one, so the message must say command 2, counted from 1.
// Each case goes through the vector writer twice, once for the message and once for what reached
// the stream, and then through the whole data file, where the chunk number is added.
TEST(JobEncoding, ValuesTheEngraverCannotReadAreRefusedBeforeTheirSection)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        VectorCommand bad;
        std::string message; // after "KorrinVexaDriver: chunk 2, command 2 "
    };
    // The limit applies after rounding to six significant digits: 999999.5 would become 1000000
    // and is refused, while 999999.4 is written as 999999. An extra value of 1e9 gives about 4e10
    // device units, far above 2147483647.
    const Case cases[] = {
        {"negative speed", command(VectorCommand::SetSpeed, -5), "(speed): -5 is negative"},
        {"negative power", command(VectorCommand::SetPower, -0.5), "(power): -0.5 is negative"},
        {"negative frequency", command(VectorCommand::SetFrequency, -1600), "(frequency): -1600 is negative"},
        {"speed of a million", command(VectorCommand::SetSpeed, 1e6),
         "(speed): 1e+06 is too large to be written in plain digits (the engraver reads at most 999999)"},
        {"frequency with more digits than six", command(VectorCommand::SetFrequency, 123456789),
         "(frequency): 123456789 is too large to be written in plain digits (the engraver reads at most 999999)"},
        {"a frequency that rounds up to a million", command(VectorCommand::SetFrequency, 999999.5),
         "(frequency): 999999.5 is too large to be written in plain digits (the engraver reads at most 999999)"},
        {"NaN power", command(VectorCommand::SetPower, nan), "(power): nan is not a finite number"},
        {"infinite speed", command(VectorCommand::SetSpeed, infinity), "(speed): inf is not a finite number"},
        {"huge x", command(VectorCommand::MoveTo, 1e300, 0),
         "(move to) x: 1e+300 is too large to be written in plain digits (the engraver reads at most 999999)"},
        {"a million below zero", command(VectorCommand::LineTo, 5, -1e6),
         "(line to) y: -1e+06 is too large to be written in plain digits (the engraver reads at most 999999)"},
        {"NaN y", command(VectorCommand::LineTo, 5, nan), "(line to) y: nan is not a finite number"},
        {"NaN extra value", command(VectorCommand::SetExtraValue, nan), "(extra value): nan is not a finite number"},
        {"extra value beyond 32 bits", command(VectorCommand::SetExtraValue, 1e9),
         "(extra value): 1e+09 is too large: its device units (value / 0.0252) do not fit 32 bits"},
    };
    // Placed before the vector chunk in the job, which makes that one chunk 2 in the message.
    const auto raster = rasterChunk(RasterChunk::OneBitPerPixel, 0, 0, {{0x80}});
    for (const Case& c : cases) {
        const auto vector = vectorChunk({command(VectorCommand::MoveTo, 1, 2), c.bad});
        try {
            std::ostringstream section;
            KorrinVexaDriver::writeVectorChunk(*vector, section);
            ADD_FAILURE() << c.name << ": written as " << section.str();
        } catch (const std::invalid_argument& refused) {
            EXPECT_EQ(std::string(refused.what()), "command 2 " + c.message) << c.name;
        }
        // Declared outside the try block so that its content can still be read after the
        // exception. An empty string shows that the commands are checked before the opening
        // "IN;PU0,0;" is written.
        std::ostringstream section;
        try {
            KorrinVexaDriver::writeVectorChunk(*vector, section);
        } catch (const std::invalid_argument&) {
        }
        EXPECT_EQ(section.str(), "") << c.name << ": nothing of the section is written";
        try {
            dataFileOf(job({raster.get(), vector.get()}));
            ADD_FAILURE() << c.name << ": the data file was written";
        } catch (const std::invalid_argument& refused) {
            EXPECT_EQ(std::string(refused.what()), "KorrinVexaDriver: chunk 2, command 2 " + c.message) << c.name;
        }
    }
}

TEST(JobEncoding, RasterAndJobValuesTheEngraverCannotReadAreRefused)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Both objects are
        // passed, since some values belong to the chunk and the resolution to the job.
        void (*spoil)(RasterChunk&, DeviceJob&);
        std::string message;
    };
    // A message about the job itself names no chunk. The chunk is the first in the list, so the
    // others say chunk 1.
    const Case cases[] = {
        {"negative resolution", [](RasterChunk&, DeviceJob& j) { j.resolution = -600; },
         "KorrinVexaDriver: resolution: -600 is negative"},
        {"negative dpi", [](RasterChunk& c, DeviceJob&) { c.dpi = -1; }, "KorrinVexaDriver: chunk 1, dpi: -1 is negative"},
        {"negative power", [](RasterChunk& c, DeviceJob&) { c.power = -50; },
         "KorrinVexaDriver: chunk 1, power: -50 is negative"},
        {"negative speed", [](RasterChunk& c, DeviceJob&) { c.speed = -5; },
         "KorrinVexaDriver: chunk 1, speed: -5 is negative"},
        {"negative height", [](RasterChunk& c, DeviceJob&) { c.height = -2; },
         "KorrinVexaDriver: chunk 1, height: -2 is negative"},
        {"negative width", [](RasterChunk& c, DeviceJob&) { c.width = -8; },
         "KorrinVexaDriver: chunk 1, width: -8 is negative"},
        {"NaN extra value", [](RasterChunk& c, DeviceJob&) { c.extraValue = std::nan(""); },
         "KorrinVexaDriver: chunk 1, extra value: nan is not a finite number"},
        {"extra value beyond 32 bits", [](RasterChunk& c, DeviceJob&) { c.extraValue = -1e300; },
         "KorrinVexaDriver: chunk 1, extra value: -1e+300 is too large: its device units (value / 0.0252) do not "
         "fit 32 bits"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so one spoilt value does not carry over into the next.
        const auto raster = rasterChunk(RasterChunk::OneBitPerPixel, 0, 0, {{0x80}});
        DeviceJob spoilt = job({raster.get()});
        // The job refers to the chunk by pointer, so a change made to the chunk after the job was
        // built still reaches the encoder.
        c.spoil(*raster, spoilt);
        try {
            dataFileOf(spoilt);
            ADD_FAILURE() << c.name << ": the data file was written";
        } catch (const std::invalid_argument& refused) {
            EXPECT_EQ(std::string(refused.what()), c.message) << c.name;
        }
    }
}

namespace {

// The rows of a raster section as plainly as they can be written: copy the
// row, scale it in mode 1, find its edges, reverse every other span, pack.
std::string referenceRows(const RasterChunk& chunk)
{
    std::string rows;
    // Flips only after a row has been sent; rows left out do not turn the direction.
    bool reverse = false;
    for (std::size_t r = 0; r < chunk.rows.size(); ++r) {
        Row work = chunk.rows[r];
        if (chunk.mode == RasterChunk::LevelPerPixel) {
            for (std::uint8_t& b : work) {
                // Cut to a whole number first and then reduced to its low byte, in steps that are
                // defined for values above 255: power 300 and level 100 give 300, then 44.
                // Converting the float directly to a byte would be undefined for such values.
                const float scaled = static_cast<float>(chunk.power) * static_cast<float>(b) / 100.0f;
                b = static_cast<std::uint8_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)) & 0xFFu);
            }
        }
        std::size_t first = 0;
        while (first < work.size() && work[first] == 0)
            ++first;
        // A row that is blank, or became so by scaling, is left out. Past this point a non-zero
        // byte exists, so the search for the last one below ends without a bounds check.
        if (first == work.size())
            continue;
        std::size_t last = work.size() - 1;
        while (work[last] == 0)
            --last;
        const auto count = static_cast<long long>(last - first + 1);
        // In mode 0 each byte holds eight dots, so byte 2 starts at dot 16; in the other modes a
        // byte is one dot.
        const long long dots = chunk.mode == RasterChunk::OneBitPerPixel ? static_cast<long long>(first) * 8
                                                                         : static_cast<long long>(first);
        // Reverses only the span and leaves it in place, so first and last stay valid for
        // packBits. The position sent is still that of the left edge.
        if (reverse)
            std::reverse(work.begin() + static_cast<std::ptrdiff_t>(first),
                         work.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        Row packed;
        // Packing is done by the library's own function, so a comparison with this reference says
        // nothing about the packing itself, only about margins, scaling, order and framing.
        Lumbra::Drivers::packBits(work, first, last, packed);
        // Rounds up to a multiple of 8: 2 becomes 8, 8 stays 8, 9 becomes 16.
        const std::size_t padded = (packed.size() + 7) / 8 * 8;
        // The cast to 32 bits makes positions left of or above the origin wrap, as the encoder's
        // output does.
        rows += E + "*p" + std::to_string(static_cast<std::uint32_t>(dots + chunk.x)) + "X";
        rows += E + "*p" + std::to_string(static_cast<std::uint32_t>(static_cast<long long>(r) + chunk.y)) + "Y";
        rows += E + "*b" + std::to_string(reverse ? -count : count) + "A";
        rows += E + "*b" + std::to_string(padded) + "W";
        rows += std::string(packed.begin(), packed.end()) + padding(padded - packed.size());
        reverse = !reverse;
    }
    return rows;
}

} // namespace

TEST(JobEncoding, RasterRowsMatchTheStraightforwardEncoding)
{
    // Rows with blank margins of every width, blank rows, and levels that
    // the power scales to zero, for powers whose zero levels form a prefix
    // and for powers whose low bits wrap back to zero.
    TestRandom random(5);
    const auto next = [&random](std::uint32_t range) { return random.next(range); };
    for (const std::int32_t mode : {0, 1, 2}) {
        // At power 1 levels below 100 vanish, and at 0 all do. At 256 level 100 becomes 256 with a
        // low byte of 0, although 99 and 101 stay non-zero, so zero levels are not simply the
        // small ones.
        for (const std::int32_t power : {100, 80, 50, 7, 1, 0, 256, 300}) {
            // The length is drawn once for each chunk, so its 60 rows are equally long; they start
            // out blank.
            std::vector<Row> rows(60, Row(70 + next(40), 0));
            for (Row& row : rows) {
                // Leaves this row blank, which tests that the alternation carries on across it.
                if (next(5) == 0)
                    continue;
                // Picks where the non-blank part begins and ends, so the margins on both sides
                // vary in width. The check against row.size() in the loop keeps the index inside
                // the row.
                const std::size_t left = next(static_cast<std::uint32_t>(row.size()));
                const std::size_t right = left + next(static_cast<std::uint32_t>(row.size() - left));
                for (std::size_t i = left; i <= right && i < row.size(); ++i)
                    row[i] = static_cast<std::uint8_t>(next(4) == 0 ? next(3) : next(256));
            }
            const auto chunk = rasterChunk(mode, 3, 4, rows, power);
            EXPECT_EQ(rowsOf(rasterSectionOf(*chunk)), referenceRows(*chunk)) << "mode " << mode << " power " << power;
        }
    }
}
