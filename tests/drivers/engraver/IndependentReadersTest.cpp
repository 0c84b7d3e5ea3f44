// The encoder's output read back by programs that are not ours: PackBits rows
// decoded by libtiff (tiffinfo of libtiff-tools) and vector sections parsed
// by hp2xx. They catch faults that fixtures written alongside the encoder
// would repeat.
#include "KorrinVexaDriver.h"
#include "PackBits.h"

#include "support/ExternalTool.h"
#include "support/TestJobs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <sstream>

using Lumbra::Drivers::packBits;
using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorCommand;
using namespace enginetest;

namespace {

// ---- TIFF: one page per row, 8-bit grey, one strip of PackBits data ----

void putU16(std::string& out, std::uint32_t value)
{
    // Low byte first, matching the "II" mark at the start of the file; 32773 (0x8005) becomes 05
    // 80.
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void putU32(std::string& out, std::uint32_t value)
{
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

// Overwrites four bytes in place. The file length stays the same, so offsets recorded earlier
// remain valid.
void setU32(std::string& out, std::size_t at, std::uint32_t value)
{
    std::string bytes;
    putU32(bytes, value);
    out.replace(at, 4, bytes);
}

struct TiffPage {
    // One byte per pixel, so this is the length of the row after unpacking, not that of the strip.
    std::size_t widthPixels;
    std::string stripBytes; // PackBits data of the one row
};

// A little-endian TIFF whose pages each hold one row compressed with PackBits
// (compression 32773), built by hand so that only the decoder is libtiff's.
std::string packBitsTiff(const std::vector<TiffPage>& pages)
{
    // TIFF header: the byte order mark, the number 42, then the offset of the first directory.
    std::string file = "II";
    putU16(file, 42);
    putU32(file, 0); // offset of the first directory, set below
    // All strips are written before any directory, so each directory can state an offset that is
    // already known.
    std::vector<std::uint32_t> stripOffsets;
    for (const TiffPage& page : pages) {
        stripOffsets.push_back(static_cast<std::uint32_t>(file.size()));
        file += page.stripBytes;
    }
    // Position of the link that must point to the next directory: first the header field at byte
    // 4, later the last field of the directory before.
    std::size_t previousLink = 4;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // TIFF directories start on an even offset; a strip of odd length would otherwise misplace
        // the one that follows.
        if (file.size() % 2 != 0)
            file.push_back('\0');
        setU32(file, previousLink, static_cast<std::uint32_t>(file.size()));
        struct Entry {
            std::uint16_t tag;
            std::uint16_t type; // 3 short, 4 long
            std::uint32_t value;
        };
        // TIFF wants the entries in ascending tag order, so a new one has to go in its numeric
        // place. The last entry counts the strip with its padding, which makes the decoder meet
        // the padding too.
        const Entry entries[] = {
            {256, 4, static_cast<std::uint32_t>(pages[i].widthPixels)}, // image width
            {257, 3, 1},                                                // image length: one row
            {258, 3, 8},                                                // bits per sample
            {259, 3, 32773},                                            // compression: PackBits
            {262, 3, 1},                                                // black is zero
            {273, 4, stripOffsets[i]},                                  // strip offset
            {277, 3, 1},                                                // samples per pixel
            {278, 3, 1},                                                // rows per strip
            {279, 4, static_cast<std::uint32_t>(pages[i].stripBytes.size())},
        };
        putU16(file, static_cast<std::uint32_t>(std::size(entries)));
        for (const Entry& entry : entries) {
            putU16(file, entry.tag);
            putU16(file, entry.type);
            // Number of values in the entry, one for every tag used here.
            putU32(file, 1);
            // The value field is four bytes wide and a short sits in its first two, so the filler
            // comes after it.
            if (entry.type == 3) {
                putU16(file, entry.value);
                putU16(file, 0);
            } else {
                putU32(file, entry.value);
            }
        }
        // Zero ends the chain of directories. If another page follows, its pass through the loop
        // overwrites this field.
        previousLink = file.size();
        putU32(file, 0);
    }
    return file;
}

// The decoded strips that `tiffinfo -d` prints, one row per page.
std::vector<Row> decodedStrips(const std::string& listing)
{
    // Reads the listing line by line with one state, whether a strip is open. A "Strip " heading
    // opens a row, lines starting with a space add bytes to it, and anything else closes it, so
    // that other indented output is not taken for data.
    std::vector<Row> rows;
    std::istringstream lines(listing);
    std::string line;
    bool inStrip = false;
    while (std::getline(lines, line)) {
        if (line.rfind("Strip ", 0) == 0) {
            // The row is added at the heading, so a strip that decodes to nothing still counts and
            // later rows keep their index.
            rows.emplace_back();
            inStrip = true;
            continue;
        }
        if (!inStrip || line.empty() || line[0] != ' ') {
            inStrip = false;
            continue;
        }
        std::istringstream hex(line);
        std::string token;
        while (hex >> token)
            rows.back().push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
    }
    return rows;
}

std::string asString(const Row& row)
{
    return std::string(row.begin(), row.end());
}

// Packed as the driver sends a row: padded with 0x80 to a multiple of 8.
std::string packedForWire(const Row& row)
{
    Row packed;
    // packBits takes the index of the last byte, inclusive. The row must not be empty, since
    // size() - 1 would wrap around.
    packBits(row, 0, row.size() - 1, packed);
    std::string bytes = asString(packed);
    // The outer remainder turns a gap of 8 into 0: 2 packed bytes get 6 more, 8 get none. PackBits
    // defines 0x80 as a no-operation, so a decoder skips the padding.
    bytes.append((8 - bytes.size() % 8) % 8, '\x80');
    return bytes;
}

// Gives each test a temporary folder of its own for the files passed to the external tools. The
// folder is removed with the fixture.
class IndependentReaders : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    std::string path(const char* name) const { return folder.filePath(name).toStdString(); }

    // Decodes the pages with libtiff's tiffinfo; one row per page.
    std::vector<Row> decodeWithLibtiff(const std::vector<TiffPage>& pages)
    {
        // A missing tool is a failure and not a skip, so the check cannot drop out unnoticed. The
        // empty result then also stops the caller at its size check.
        const std::string tiffinfo = toolPath("tiffinfo");
        if (tiffinfo.empty()) {
            ADD_FAILURE() << "tiffinfo not found on PATH; install Debian's libtiff-tools";
            return {};
        }
        const std::string file = path("rows.tif");
        EXPECT_TRUE(writeFile(file, packBitsTiff(pages)));
        const ToolRun run = runTool(tiffinfo, {"-d", file});
        EXPECT_TRUE(run.finished && run.exitCode == 0) << run.errors;
        // Exit code 0 is not enough: a warning on the error stream also means that libtiff
        // objected to the data.
        EXPECT_EQ(run.errors, "") << "libtiff reported problems with our data";
        return decodedStrips(run.output);
    }

    QTemporaryDir folder;
};

// ---- Raster sections: the rows as the engraver receives them ----

struct WireRow {
    std::int64_t count = 0; // negative: sent right to left
    std::string packed;     // with its padding
};

// Splits the encoded rows of a raster section into their counts and data.
std::vector<WireRow> wireRows(const std::string& section)
{
    // Walks the section with a single position, at, that moves past each command as it is read.
    // Rows are expected in the fixed order X, Y, A, W, data; the loop ends at the first bytes that
    // do not start a row position. A section without a raster start gives no rows.
    std::vector<WireRow> rows;
    std::size_t at = section.find("\x1B*r1A");
    if (at == std::string::npos)
        return rows;
    // Length of the start command: the escape byte and "*r1A".
    at += 5;
    // Reads the digits up to the given letter and leaves the position just behind it. The calls
    // depend on their order, because each begins where the last one stopped. X and Y are read only
    // to get past them.
    const auto number = [&](char end) {
        const std::size_t stop = section.find(end, at);
        const std::int64_t value = std::stoll(section.substr(at, stop - at));
        at = stop + 1;
        return value;
    };
    while (section.compare(at, 3, "\x1B*p") == 0) {
        // Skips the escape byte and the two characters before a number, as do the other steps of 3
        // below.
        at += 3;
        number('X');
        at += 3;
        number('Y');
        at += 3;
        WireRow row;
        row.count = number('A');
        at += 3;
        // The data is cut out by its stated length and not by searching for the next escape byte,
        // since packed rows may contain that value themselves.
        const auto length = static_cast<std::size_t>(number('W'));
        row.packed = section.substr(at, length);
        at += length;
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// Round trip of single rows through libtiff: runs of one value, rows of distinct bytes, and
// mixtures of both. The lengths lie close around 128, the most bytes one PackBits group can
// describe, where splitting into groups begins.
TEST_F(IndependentReaders, LibtiffDecodesOurPackBitsRows)
{
    std::vector<Row> rows;
    for (std::size_t length : {1u, 2u, 127u, 128u, 129u, 130u, 200u, 1000u})
        rows.emplace_back(length, static_cast<std::uint8_t>(length));
    for (std::size_t length : {2u, 127u, 128u, 129u, 130u, 200u})
        rows.push_back(distinctBytes(length));
    Row mixed;
    // A fixed seed and plain 32-bit arithmetic give the same row on every machine, so a failure
    // can be repeated.
    std::uint32_t state = 12345;
    for (int i = 0; i < 5000; ++i) {
        state = state * 1103515245u + 12345u;
        // About one step in four adds a run of 2 to 201 equal bytes, the others a single byte, so
        // runs and literals meet in many combinations.
        const bool run = (state >> 16) % 4 == 0;
        const std::size_t length = run ? 2 + (state >> 20) % 200 : 1;
        mixed.insert(mixed.end(), length, static_cast<std::uint8_t>(state >> 24));
    }
    rows.push_back(mixed);
    // Pairs separated by single bytes: 0 0 1, 3 3 4, 6 6 7 and so on. A run of two is the shortest
    // there is, which makes this the case where joining it to the literals around it matters.
    Row pairsAndSingles;
    for (int i = 0; i < 300; ++i) {
        const auto pair = static_cast<std::uint8_t>(3 * i % 251);
        pairsAndSingles.insert(pairsAndSingles.end(), {pair, pair, static_cast<std::uint8_t>((3 * i + 1) % 251)});
    }
    rows.push_back(pairsAndSingles);

    std::vector<TiffPage> pages;
    for (const Row& row : rows)
        pages.push_back({row.size(), packedForWire(row)});
    const std::vector<Row> decoded = decodeWithLibtiff(pages);
    // Has to hold before the loop, which uses the same index for both lists.
    ASSERT_EQ(decoded.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(decoded[i], rows[i]) << "row " << i << " of " << rows[i].size() << " bytes";
}

TEST_F(IndependentReaders, LibtiffDecodesTheRowsOfARasterSection)
{
    // Levels at 70 % power with runs, zero margins, a row that scales to
    // nothing and an all-zero row between rows that still alternate.
    std::vector<Row> rows = {
        {0, 0, 100, 100, 100, 50, 40, 30, 0, 0},
        {1, 1, 0, 1},
        Row(300, 100),
        Row(40, 0),
        {0, 9, 8, 7, 7, 7, 7, 6, 5, 0},
    };
    // Seven pixels of each level from 0 to 99. At 70 % the levels 0 and 1 both become 0, so the
    // sent span starts 14 pixels in.
    Row gradient;
    for (int i = 0; i < 700; ++i)
        gradient.push_back(static_cast<std::uint8_t>(i / 7 % 101));
    rows.push_back(gradient);
    const auto chunk = rasterChunk(RasterChunk::LevelPerPixel, 0, 0, rows, 70);

    // Works out the sent spans without the driver: scale, cut the zero margins, reverse every
    // second one. Four of the six rows survive, because 1 * 0.7 is cut to 0 and the all-zero row
    // has nothing to send.
    std::vector<Row> expectedSpans;
    for (Row row : rows) {
        for (std::uint8_t& level : row)
            level = static_cast<std::uint8_t>(static_cast<int>(70.0f * static_cast<float>(level) / 100.0f));
        const auto first = std::find_if(row.begin(), row.end(), [](std::uint8_t b) { return b != 0; });
        if (first == row.end())
            continue;
        // base() of the reverse iterator points one past the last non-zero byte, which is the end
        // the span needs.
        const auto last = std::find_if(row.rbegin(), row.rend(), [](std::uint8_t b) { return b != 0; }).base();
        Row span(first, last);
        // The direction depends on how many spans were kept so far, not on the row number, so a
        // skipped row does not disturb the alternation.
        if (expectedSpans.size() % 2 == 1)
            std::reverse(span.begin(), span.end());
        expectedSpans.push_back(span);
    }

    const std::vector<WireRow> sent = wireRows(rasterSectionOf(*chunk));
    ASSERT_EQ(sent.size(), expectedSpans.size());
    std::vector<TiffPage> pages;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // The count is that of the unpacked bytes, with a minus sign for a span sent right to
        // left.
        EXPECT_EQ(sent[i].count, (i % 2 == 0 ? 1 : -1) * static_cast<std::int64_t>(expectedSpans[i].size())) << "row " << i;
        EXPECT_EQ(sent[i].packed.size() % 8, 0u) << "row " << i;
        // The expected width comes from the reference, so a span packed too short or too long
        // shows up in libtiff's output.
        pages.push_back({expectedSpans[i].size(), sent[i].packed});
    }
    const std::vector<Row> decoded = decodeWithLibtiff(pages);
    ASSERT_EQ(decoded.size(), expectedSpans.size());
    for (std::size_t i = 0; i < decoded.size(); ++i)
        EXPECT_EQ(decoded[i], expectedSpans[i]) << "row " << i;
}

namespace {

// What hp2xx says about a file. The counters start at -1 so that a line missing from its output
// differs from a reported 0.
struct Hp2xxReport {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int commandsRead = -1;
    int commandsIgnored = -1;
    int unexpected = -1;
};

// atoi skips the blanks between label and number. A label that is not found gives -1.
int countAfter(const std::string& text, const std::string& label)
{
    const std::size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

Hp2xxReport hp2xxReport(const std::string& diagnostics)
{
    Hp2xxReport report;
    const std::size_t at = diagnostics.find("Coordinate range:");
    if (at != std::string::npos)
        std::sscanf(diagnostics.c_str() + at, "Coordinate range: (%lf, %lf) ... (%lf, %lf)", &report.xMin,
                    &report.yMin, &report.xMax, &report.yMax);
    report.commandsRead = countAfter(diagnostics, "HPGL commands read:");
    report.commandsIgnored = countAfter(diagnostics, "HPGL command(s) ignored:");
    report.unexpected = countAfter(diagnostics, "Unexpected event(s):");
    return report;
}

} // namespace

// hp2xx confirms that the section parses as HP-GL: the range shows that coordinates arrive
// unchanged, the counters that no command was split, merged or misread.
TEST_F(IndependentReaders, Hp2xxReadsOurVectorSections)
{
    struct Case {
        const char* name;
        std::vector<VectorCommand> commands;
        double xMin, yMin, xMax, yMax; // the points the cuts run through
        // In the first case: IN, PU0,0, four settings, two moves each followed by one PD run, the
        // last move and WF0, 12 in all. The three lines of the outline share one PD.
        int commandsRead;             // IN, PU0,0, the chunk's commands and runs, WF0
        // Four settings and the closing WF0 make 5; without settings only WF0 remains.
        int ignored;                   // the device's settings mnemonics and WF0
    };
    const Case cases[] = {
        {"settings, two outlines and a closing move",
         {command(VectorCommand::SetSpeed, 50), command(VectorCommand::SetPower, 20),
          command(VectorCommand::SetFrequency, 1600), command(VectorCommand::SetExtraValue, 1.0),
          command(VectorCommand::MoveTo, 120, 80), command(VectorCommand::LineTo, 14409, 80),
          command(VectorCommand::LineTo, 14409, 12283), command(VectorCommand::LineTo, 120, 80),
          command(VectorCommand::MoveTo, 300, 400), command(VectorCommand::LineTo, 500, 450),
          command(VectorCommand::MoveTo, 0, 0)},
         120, 80, 14409, 12283, 12, 5},
        {"a run left open before the closing WF0",
         {command(VectorCommand::MoveTo, 10, 20), command(VectorCommand::LineTo, 30, 40),
          command(VectorCommand::LineTo, 50, 60)},
         10, 20, 50, 60, 5, 1},
    };
    const std::string hp2xx = toolPath("hp2xx");
    ASSERT_FALSE(hp2xx.empty()) << "hp2xx not found on PATH; install Debian's hp2xx";
    for (const Case& c : cases) {
        const auto chunk = vectorChunk(c.commands);
        const std::string section = vectorSectionOf(*chunk);
        // This escape sequence switches the engraver from PCL to HP-GL. It is checked and then cut
        // off, so the tool gets only the HP-GL text.
        const std::string enterHpgl = "\x1B%1B";
        ASSERT_EQ(section.rfind(enterHpgl, 0), 0u) << c.name;
        const std::string file = path("section.hpgl");
        ASSERT_TRUE(writeFile(file, section.substr(enterHpgl.size())));
        const ToolRun run = runTool(hp2xx, {"-m", "hpgl", "-t", "-f", path("out.hpgl"), file});
        ASSERT_TRUE(run.finished) << c.name;
        EXPECT_EQ(run.exitCode, 0) << c.name << run.errors;
        // Both streams are searched, so it does not matter on which one the tool prints its
        // summary.
        const Hp2xxReport report = hp2xxReport(run.errors + run.output);
        // Exact comparison is sound here, since whole numbers of this size have exact double
        // values. The moves to 0,0 do not count, otherwise the minimum would be 0.
        EXPECT_EQ(report.xMin, c.xMin) << c.name;
        EXPECT_EQ(report.yMin, c.yMin) << c.name;
        EXPECT_EQ(report.xMax, c.xMax) << c.name;
        EXPECT_EQ(report.yMax, c.yMax) << c.name;
        EXPECT_EQ(report.commandsRead, c.commandsRead) << c.name << "\n" << run.errors;
        EXPECT_EQ(report.commandsIgnored, c.ignored) << c.name;
        EXPECT_EQ(report.unexpected, 0) << c.name;
    }
}
