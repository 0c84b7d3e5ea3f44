// Data files that the real encoder wrote, read back: the sections in file
// order, the raster rows decoded to the dots the test's chunks hold (built
// here from the chunk rows, never through the reader), the vector sections
// drawn by hp2xx; and broken or truncated files refused with one error.
#include "BurnedDotsImage.h"
#include "DataFileSections.h"
#include "RasterReadback.h"
#include "VectorReadback.h"

#include "KorrinVexaDriver.h"
#include "PictureChecks.h"
#include "TestNames.h"

#include "support/TestJobs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

using namespace host;
using namespace enginetest;
using Lumbra::Drivers::DeviceJob;
using Lumbra::Job::Chunk;
using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorChunk;
using Lumbra::Job::VectorCommand;

namespace {

// A chunk of `widthDots` whose rows are given (the driver tests' builder
// takes the width from the rows).
std::unique_ptr<RasterChunk> chunkOfWidth(int mode, int x, int y, int widthDots, std::vector<Row> rows, int power = 100)
{
    // The builder sizes the chunk in whole bytes, so the true width is set afterwards: a 37-dot
    // row takes 5 bytes, which would otherwise count as 40 dots. The height stays as the builder
    // set it.
    auto chunk = rasterChunk(mode, x, y, std::move(rows), power);
    chunk->width = widthDots;
    // The readback test compares the decoded speed with this value.
    chunk->speed = 70;
    return chunk;
}

// One MoveTo and four LineTo commands, the last back at the start, so the outline is closed. It
// spans left to left + size across and top to top + size down.
std::unique_ptr<VectorChunk> squareOutline(double left, double top, double size)
{
    return vectorChunk({command(VectorCommand::SetPower, 50), command(VectorCommand::MoveTo, left, top),
                        command(VectorCommand::LineTo, left + size, top),
                        command(VectorCommand::LineTo, left + size, top + size),
                        command(VectorCommand::LineTo, left, top + size), command(VectorCommand::LineTo, left, top)});
}

// Borrows the chunks, so the caller must keep them alive until this returns.
std::string dataFileOf(const std::vector<Chunk*>& chunks)
{
    DeviceJob sample = job(chunks);
    // SectionsComeInFileOrder looks for this name in the PJL header.
    sample.name = "Readback";
    // The qualifier is needed: the function of the same name in this unnamed namespace hides the
    // one from enginetest, and it takes chunks, not a job.
    return enginetest::dataFileOf(sample);
}

// The picture the chunks describe, built from their rows alone: the level
// of a dot in mode 1 as the engraver gets it, scaled by the chunk's power.
QImage expectedDots(const std::vector<const RasterChunk*>& chunks, QSize canvas)
{
    // Dots are written without a bounds check, so each chunk must lie wholly inside the canvas.
    QImage image(canvas, QImage::Format_Grayscale8);
    image.fill(255);
    for (const RasterChunk* chunk : chunks) {
        for (int r = 0; r < int(chunk->rows.size()); ++r) {
            for (int k = 0; k < chunk->width; ++k) {
                int grey = 255;
                if (chunk->mode == RasterChunk::OneBitPerPixel) {
                    // The highest bit is the leftmost dot: k = 10 reads byte 1, bit 5. A set bit
                    // burns and becomes black, 0.
                    grey = (chunk->rows[r][k / 8] >> (7 - k % 8)) & 1 ? 0 : 255;
                } else {
                    // The scaled level is cut to a whole number before it becomes a grey. At 70 %
                    // power, level 33 gives 23.1, so 23, then 58.65 rounded to 59, so grey 196;
                    // level 100 gives 70, then 178.5 rounded to 179, so grey 76.
                    const int level = int(float(chunk->power) * float(chunk->rows[r][k]) / 100.0f) & 0xFF;
                    grey = 255 - int(std::lround(std::min(level, 100) * 255.0 / 100.0));
                }
                uchar& pixel = image.scanLine(chunk->y + r)[chunk->x + k];
                // Where chunks overlap the darker dot wins, so the result does not depend on the
                // chunks' order.
                pixel = uchar(std::min<int>(pixel, grey));
            }
        }
    }
    return image;
}

// Where two pictures differ, for a failure message.
std::string firstDifference(const QImage& got, const QImage& expected)
{
    // Sizes are compared first because the loops below index both pictures with the bounds of one.
    if (got.size() != expected.size())
        return "size " + std::to_string(got.width()) + " x " + std::to_string(got.height());
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            // Reads one byte per dot, which holds for 8-bit greyscale pictures only.
            if (got.scanLine(y)[x] != expected.scanLine(y)[x])
                return "dot (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(got.scanLine(y)[x])
                    + " against " + std::to_string(expected.scanLine(y)[x]);
        }
    }
    // An empty string means the pictures are equal; the tests compare against that, so a failure
    // prints the first differing dot.
    return {};
}

// Mixes single values with runs, so that encoded rows need both PackBits literals and repeats.
// maxValue must not exceed 255, or the cast to a byte would wrap.
Row pseudoRandomRow(std::mt19937& engine, std::size_t bytes, int maxValue)
{
    std::uniform_int_distribution<int> value(0, maxValue);
    std::bernoulli_distribution repeat(0.3);
    Row row;
    while (row.size() < bytes) {
        const int v = value(engine);
        // About three draws in ten become a run of 3 to 202 equal bytes; the rest add one byte.
        // The run is clipped to the space left, so the row ends at exactly `bytes`.
        row.insert(row.end(), std::min<std::size_t>(repeat(engine) ? 3 + engine() % 200 : 1, bytes - row.size()),
                   std::uint8_t(v));
    }
    return row;
}

} // namespace

// Checks the encoder and reader together: each case is encoded, decoded, compared field by field
// with its chunks, then painted and compared dot by dot with expectedDots.
TEST(DataFileReadback, RasterRowsDecodeToTheDotsOfTheirChunks)
{
    struct Case {
        const char* name;
        // The case owns its chunks, which makes it movable but not copyable; the loop below
        // therefore takes cases by reference and hands out raw pointers.
        std::vector<std::unique_ptr<RasterChunk>> chunks;
    };
    // A fixed seed repeats the same rows on every run with the same standard library. Adding or
    // moving a draw changes all the rows that follow it.
    std::mt19937 engine(3);
    std::vector<Row> bits;
    for (int r = 0; r < 40; ++r) {
        // Rows 3, 10, 17, 24, 31 and 38 are blank, so blank rows fall between burning ones.
        bits.push_back(r % 7 == 3 ? Row(5, 0) : pseudoRandomRow(engine, 5, 255));
        // Four bytes hold 32 dots and the fifth holds the last 5 in its high bits, which 0xF8
        // keeps. expectedDots stops at dot 37 and would not show a burn in the other 3 bits.
        bits.back().back() &= 0xF8; // the spare bits of a 37-dot row stay clear
    }
    std::vector<Row> levels;
    for (int r = 0; r < 30; ++r)
        levels.push_back(r % 5 == 0 ? Row(300, 0) : pseudoRandomRow(engine, 300, 100));
    // Blank margins on both sides, a blank row, ink at both edges and ink in the middle. The first
    // row burns only dots 16 and 23, the third dots 0 to 7 and dot 39.
    std::vector<Row> margins = {{0, 0, 0x81, 0, 0}, {0, 0, 0, 0, 0}, {0xFF, 0, 0, 0, 1}, {0, 0x10, 0x10, 0x10, 0}};

    std::vector<Case> cases;
    cases.push_back({"one bit a dot with empty rows", {}});
    cases.back().chunks.push_back(chunkOfWidth(RasterChunk::OneBitPerPixel, 13, 9, 37, bits));
    cases.push_back({"levels scaled by 70 % power", {}});
    cases.back().chunks.push_back(chunkOfWidth(RasterChunk::LevelPerPixel, 100, 4, 300, levels, 70));
    cases.push_back({"zero margins around the spans", {}});
    cases.back().chunks.push_back(chunkOfWidth(RasterChunk::OneBitPerPixel, 0, 0, 40, margins));
    cases.push_back({"two chunks of both modes", {}});
    cases.back().chunks.push_back(chunkOfWidth(RasterChunk::LevelPerPixel, 50, 60, 300, levels, 100));
    cases.back().chunks.push_back(chunkOfWidth(RasterChunk::OneBitPerPixel, 200, 10, 37, bits));

    for (const Case& c : cases) {
        std::vector<Chunk*> chunks;
        std::vector<const RasterChunk*> expected;
        for (const auto& chunk : c.chunks) {
            chunks.push_back(chunk.get());
            expected.push_back(chunk.get());
        }
        const std::vector<DecodedRaster> decoded = decodeRasterSections(dataFileOf(chunks));
        // Must stop the test on a mismatch, since the loop below uses the same index for the
        // decoded sections and the chunks.
        ASSERT_EQ(decoded.size(), c.chunks.size()) << c.name;
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            const RasterChunk& chunk = *c.chunks[i];
            EXPECT_EQ(decoded[i].dpi, chunk.dpi) << c.name;
            EXPECT_EQ(decoded[i].power, chunk.power) << c.name;
            EXPECT_EQ(decoded[i].speed, chunk.speed) << c.name;
            // The quotient is about 39.68 and is expected cut down to 39, not rounded to 40.
            EXPECT_EQ(decoded[i].extraDeviceUnits, 39) << c.name << ": 1.0 / 0.0252";
            EXPECT_EQ(decoded[i].widthDots, chunk.width) << c.name;
            EXPECT_EQ(decoded[i].heightRows, chunk.height) << c.name;
            EXPECT_EQ(decoded[i].mode, chunk.mode) << c.name;
            // The direction goes by a row's place among the decoded rows and starts afresh with
            // each section: the first runs forward, the second reversed, and so on.
            for (std::size_t r = 0; r < decoded[i].rows.size(); ++r)
                EXPECT_EQ(decoded[i].rows[r].reversed, r % 2 == 1) << c.name << ", sent row " << r;
        }
        QString error;
        // Large enough for every case: the furthest chunk edges are x = 100 + 300 = 400 and y = 60
        // + 30 = 90.
        const QSize canvas(600, 120);
        const QImage got = burnedDotsImage(decoded, canvas, &error);
        ASSERT_EQ(error, QString()) << c.name;
        EXPECT_EQ(firstDifference(got, expectedDots(expected, canvas)), "") << c.name;
    }
}

TEST(DataFileReadback, SectionsComeInFileOrder)
{
    using Kinds = std::vector<DataFileSection::Kind>;
    const auto raster = rasterChunk(RasterChunk::OneBitPerPixel, 0, 0, {{0xFF}});
    const auto vector = squareOutline(10, 10, 100);
    struct Case {
        const char* name;
        std::vector<Chunk*> chunks;
        Kinds kinds;
    };
    const Kinds head = {DataFileSection::Pjl, DataFileSection::Pcl, DataFileSection::Pjl, DataFileSection::Pcl};
    // Puts the four opening sections before the body and the two closing ones after it, so a case
    // lists only what its chunks produce. Raster then vector makes 4 + 2 + 2 = 8 sections.
    const auto with = [&](Kinds body) {
        Kinds all = head;
        all.insert(all.end(), body.begin(), body.end());
        all.insert(all.end(), {DataFileSection::Pcl, DataFileSection::Pjl});
        return all;
    };
    // The pointers are borrowed from the two chunks above, and the last case uses the same outline
    // twice.
    const Case cases[] = {
        {"raster then vector", {raster.get(), vector.get()}, with({DataFileSection::Raster, DataFileSection::Vector})},
        {"vector only: a blank raster first", {vector.get()}, with({DataFileSection::Raster, DataFileSection::Vector})},
        {"raster only: an empty vector section last", {raster.get()},
         with({DataFileSection::Raster, DataFileSection::Vector})},
        {"vector, raster, vector", {vector.get(), raster.get(), vector.get()},
         with({DataFileSection::Raster, DataFileSection::Vector, DataFileSection::Raster, DataFileSection::Vector})},
    };
    for (const Case& c : cases) {
        const std::string file = dataFileOf(c.chunks);
        const std::vector<DataFileSection> sections = splitDataFile(file);
        Kinds kinds;
        std::string joined;
        for (const DataFileSection& section : sections) {
            kinds.push_back(section.kind);
            // Ties each offset to the file: the section's bytes must stand at exactly that
            // position.
            EXPECT_EQ(file.compare(section.offset, section.bytes.size(), section.bytes), 0) << c.name;
            joined += section.bytes;
            if (section.kind == DataFileSection::Vector) {
                const std::string text = hpglText(section);
                // rfind from position 0 can match only at the start, so this tests the prefix. It
                // applies to the empty vector section of the raster-only case too.
                EXPECT_EQ(text.rfind("IN;PU0,0;", 0), 0u) << c.name << ": " << text;
                EXPECT_EQ(text.substr(text.size() - 4), "WF0;") << c.name << ": " << text;
            }
        }
        EXPECT_EQ(kinds, c.kinds) << c.name;
        // Equality with the joined bytes rules out gaps, overlaps and sections out of order.
        EXPECT_EQ(joined, file) << c.name << ": the sections cover the file";
        EXPECT_NE(sections.front().bytes.find("@PJL JOB NAME=Readback\r\n"), std::string::npos) << c.name;
        EXPECT_EQ(sections.back().bytes, "\x1B%-12345X@PJL EOJ \r\n") << c.name;
    }
}

namespace {

struct BrokenFile {
    const char* name;
    std::string body; // a raster section, or bytes between the job frame's parts
    // Only a part of the message, looked for anywhere in the error text.
    const char* error;
};

// Opens a raster 16 dots wide in PackBits format and ends with the command that starts the raster.
// This string and kRow must stay above kBrokenFiles, which is built from them during the same
// in-order initialisation.
const std::string kStart = "\x1B*t600R\x1B*r0F\x1B&y50P\x1B&z100S\x1B&y39A\x1B*r1T\x1B*r16S\x1B*b2M\x1B&y0O\x1B*r1A";
// Sets the cursor to 0, 0 and announces 2 unpacked bytes, the 16 dots of a row. The cases append
// the data command themselves.
const std::string kRow = "\x1B*p0X\x1B*p0Y\x1B*b2A";

// In PackBits a control byte n up to 127 copies the next n + 1 bytes, and one from 129 repeats the
// next byte 257 - n times. So 01 FF promises two literal bytes and has one, 00 FF unpacks to 1
// byte, and FD FF to 4 where 2 are announced. The case with a zero byte passes its length, 11,
// because the string would otherwise end at that zero.
const BrokenFile kBrokenFiles[] = {
    {"data running past the end", kStart + kRow + "\x1B*b99999W\x01", "raster data of 99999 bytes run past the end"},
    {"a literal past its data", kStart + kRow + "\x1B*b2W\x01\xFF\x1B*rC", "a PackBits literal run past the end"},
    {"a repeat without its byte", kStart + kRow + "\x1B*b1W\xFF\x1B*rC", "a PackBits repeat without its byte"},
    {"data shorter than the count", kStart + kRow + std::string("\x1B*b2W\x00\xFF\x1B*rC", 11), "unpack to 1 bytes where its count says 2"},
    {"data longer than the count", kStart + kRow + "\x1B*b2W\xFD\xFF\x1B*rC", "unpack to more than 2 bytes"},
    {"a row without its count", kStart + "\x1B*p0X\x1B*p0Y\x1B*b2W\xFF\xFF\x1B*rC", "without the cursor and byte count"},
    {"a row before the raster starts", "\x1B*t600R\x1B*p0X\x1B*rC", "outside ESC * r 1 A"},
    {"a count of 0", kStart + "\x1B*p0X\x1B*p0Y\x1B*b0A\x1B*rC", "a row byte count of 0"},
    {"a count of 2^21", kStart + "\x1B*p0X\x1B*p0Y\x1B*b-2097152A\x1B*rC", "a row byte count of -2097152"},
    {"a negative cursor", kStart + "\x1B*p-1X\x1B*rC", "a cursor position outside"},
    {"a cursor beyond 32 bits", kStart + "\x1B*p4294967296Y\x1B*rC", "a cursor position outside"},
    {"a format of its own", "\x1B*t600R\x1B*b5M\x1B*rC", "a raster format other than 2M and 7MLT"},
    {"7M without LT", "\x1B*t600R\x1B*b7MXY\x1B*rC", "without its LT"},
    {"a command the engraver does not take", kStart + "\x1B(s3B\x1B*rC", "does not take inside a raster section"},
    {"text inside a raster section", kStart + "hello\x1B*rC", "a byte that is no PCL command inside a raster section"},
    {"a raster section without its end", kStart + kRow, "a raster section without its end"},
    {"a value of 19 digits", "\x1B*t1234567890123456789R", "a value of more than 18 digits"},
    {"a setting without its value", "\x1B*tR\x1B*rC", "a raster setting without its value"},
    {"a stray byte between sections", "Z", "a byte outside any section"},
    {"an escape of no known kind", "\x1B\x01", "an escape sequence of an unknown kind"},
    {"an unterminated escape", "\x1B*t600", "the file ends inside an escape sequence"},
    {"a PJL line without CR LF", "@PJL COMMENT", "a PJL line without its CR LF"},
};

class BrokenDataFiles : public ::testing::TestWithParam<BrokenFile> {};

} // namespace

TEST_P(BrokenDataFiles, AreRefusedWithOneError)
{
    const BrokenFile& broken = GetParam();
    // The literal is split before the E because E is a hex digit and would be read as part of the
    // \x1B escape. The job opening is well formed, so the refusal must come from the body.
    const std::string file = "\x1B%-12345X@PJL JOB NAME=x\r\n\x1B" "E" + broken.body;
    try {
        decodeRasterSections(file);
        // Reached only if nothing was thrown. An exception of another type is not caught here and
        // fails the test as well.
        FAIL() << "read without an error";
    } catch (const DataFileError& error) {
        const std::string what = error.what();
        EXPECT_EQ(what.rfind("data file, byte ", 0), 0u) << what;
        EXPECT_NE(what.find(broken.error), std::string::npos) << what;
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(DataFileReadback, BrokenDataFiles, ::testing::ValuesIn(kBrokenFiles),
                         engravetest::CaseName<BrokenFile>());

// Damaged input may still decode, so the picture is not checked; what counts is that no exception
// other than DataFileError comes out.
TEST(DataFileReadback, EveryTruncationAndMutationIsReadOrRefusedWithOneError)
{
    std::mt19937 engine(11);
    std::vector<Row> rows;
    for (int r = 0; r < 6; ++r)
        rows.push_back(pseudoRandomRow(engine, 12, 100));
    const auto levels = rasterChunk(RasterChunk::LevelPerPixel, 5, 5, rows, 80);
    const auto outline = squareOutline(1, 1, 30);
    const std::string file = dataFileOf({levels.get(), outline.get()});
    const QSize canvas(64, 64);

    // The handlers are tried in order, so a DataFileError is accepted before the general one can
    // report it. The error string is ignored because a picture refused for its size is an
    // acceptable outcome too.
    const auto readOrRefuse = [&](const std::string& bytes, const std::string& what) {
        try {
            QString error;
            burnedDotsImage(decodeRasterSections(bytes), canvas, &error);
        } catch (const DataFileError&) {
        } catch (const std::exception& other) {
            ADD_FAILURE() << what << ": " << other.what();
        }
    };
    // Tries each proper prefix, from the empty file to one byte short of the whole.
    for (std::size_t length = 0; length < file.size(); ++length)
        readOrRefuse(file.substr(0, length), "cut to " + std::to_string(length) + " bytes");
    // The distribution includes its upper bound, hence size() - 1.
    std::uniform_int_distribution<std::size_t> position(0, file.size() - 1);
    for (int k = 0; k < 3000; ++k) {
        std::string mutated = file;
        // Replaces one to three bytes. A position may be drawn twice and a byte may get its old
        // value, which does no harm because an intact file is accepted too.
        for (int n = 0; n < 1 + k % 3; ++n)
            mutated[position(engine)] = char(engine());
        readOrRefuse(mutated, "mutation " + std::to_string(k));
    }
}

TEST(DataFileReadback, DotsARowDoesNotBurnMayReachPastTheBed)
{
    // A one-bit row is padded to a whole byte: a row that burns the bed's
    // last two dots sends six more that burn nothing.
    DecodedRaster padded;
    DecodedRasterRow edge;
    // The first byte covers dots 56 to 63 and burns nothing. 0xC0 burns dots 64 and 65, the last
    // two of a bed 66 wide, and its six clear bits reach to dot 71. No mode is set, so this relies
    // on one bit per dot being the default.
    edge.xDots = 56;
    edge.yDots = 1;
    edge.bytes = {0x00, 0xC0};
    padded.rows.push_back(edge);
    DecodedRaster levels;
    levels.mode = DecodedRaster::LevelPerDot;
    DecodedRasterRow trailing;
    // Five levels cover dots 62 to 66, so the last one lies past the bed, but its level is 0.
    trailing.xDots = 62;
    trailing.yDots = 3;
    trailing.bytes = {100, 50, 0, 0, 0};
    levels.rows.push_back(trailing);
    QString error;
    const QImage image = burnedDotsImage({padded, levels}, QSize(66, 4), &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.pixelColor(63, 1).value(), 255);
    EXPECT_EQ(image.pixelColor(64, 1).value(), 0);
    EXPECT_EQ(image.pixelColor(65, 1).value(), 0);
    EXPECT_EQ(image.pixelColor(62, 3).value(), 0);
    // Level 50 is 127.5 of 255, rounded up to 128, which leaves grey 127.
    EXPECT_EQ(image.pixelColor(63, 3).value(), 127);
    EXPECT_EQ(image.pixelColor(65, 3).value(), 255);
}

TEST(DataFileReadback, BurnedDotsBeyondTheBedAreRefused)
{
    DecodedRaster raster;
    DecodedRasterRow row;
    // One full byte burns dots 60 to 67, four of them past a bed 64 wide.
    row.xDots = 60;
    row.yDots = 2;
    row.bytes = {0xFF};
    raster.rows.push_back(row);
    QString error;
    EXPECT_TRUE(burnedDotsImage({raster}, QSize(64, 64), &error).isNull());
    EXPECT_NE(error.indexOf("reaches beyond the 64 x 64 dots"), -1) << error.toStdString();
    // An empty size asks for a picture that fits the rows: 60 + 8 = 68 dots wide and, with the row
    // at y = 2, 3 high. The string still holds the previous refusal, so the next check also
    // requires success to clear it.
    const QImage fitted = burnedDotsImage({raster}, QSize(), &error);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(fitted.size(), QSize(68, 3)) << "the picture spans the rows from the bed's origin";
    // Would need about 100,000 x 100,000 dots, so the reader has to refuse the size rather than
    // build the picture.
    row.xDots = 100000;
    row.yDots = 100000;
    // The raster holds a copy of the row, so the changed row has to be assigned again.
    raster.rows = {row};
    EXPECT_TRUE(burnedDotsImage({raster}, QSize(), &error).isNull());
    EXPECT_NE(error.indexOf("larger than"), -1) << error.toStdString();
}

namespace {

class VectorDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        savedPath = qgetenv("PATH");
    }
    void TearDown() override { qputenv("PATH", savedPath); }

    // A stand-in hp2xx on PATH that runs `script`.
    void fakeHp2xx(const char* script)
    {
        const QString bin = folder.filePath("bin");
        // Also succeeds when the folder exists, so one test can call this again; opening the file
        // for writing then replaces the earlier script.
        ASSERT_TRUE(QDir().mkpath(bin));
        QFile file(bin + "/hp2xx");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("#!/bin/sh\n") + script + "\n");
        // Writes the buffered text out before anything runs the script.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // PATH is replaced, not extended, so an installed hp2xx cannot be found. Scripts can
        // therefore call only shell built-ins such as echo, shift and kill, or programs by full
        // path.
        qputenv("PATH", bin.toLocal8Bit());
    }

    std::vector<std::string> squareSection() const
    {
        const auto square = squareOutline(200, 100, 400);
        // A vector-only job also has a blank raster section ahead of the outlines, so the section
        // is picked by kind, not by position.
        for (const DataFileSection& section : splitDataFile(dataFileOf({square.get()}))) {
            if (section.kind == DataFileSection::Vector)
                return {hpglText(section)};
        }
        return {};
    }

    QTemporaryDir folder;
    QByteArray savedPath;
};

} // namespace

TEST_F(VectorDrawingTest, Hp2xxDrawsTheOutlinesWhereTheyLieOnTheBed)
{
    // Runs the real hp2xx, which must be on PATH.
    const VectorDrawing drawing = drawVectorSections(squareSection(), QSize(1000, 800));
    ASSERT_TRUE(drawing.ok()) << drawing.error.toStdString();
    const QImage& image = drawing.picture;
    ASSERT_FALSE(image.isNull());
    EXPECT_NEAR(image.width(), 1000, 10);
    EXPECT_NEAR(image.height(), 800, 10);
    // hp2xx's margin and 0.1 mm lines (4 pixels) leave the box within a few
    // pixels of the square's dots; y grows downward as on the bed.
    const QRect box = engravetest::inkBox(image);
    // The square lies off centre so that a flip shows: upside down on a bed 800 high it would span
    // 300 to 700 instead of 100 to 500, far outside the tolerance.
    EXPECT_NEAR(box.left(), 200, 6);
    EXPECT_NEAR(box.right(), 600, 8);
    EXPECT_NEAR(box.top(), 100, 8);
    EXPECT_NEAR(box.bottom(), 500, 8);
}

TEST_F(VectorDrawingTest, AMissingOrFailingHp2xxIsOneLineAndNoPicture)
{
    struct Case {
        const char* name;
        const char* script; // null: no hp2xx on PATH
        const char* error;
    };
    // The junk case shifts 15 arguments away and writes to the sixteenth, so it depends on where
    // drawVectorSections puts the output path on the command line.
    const Case cases[] = {
        {"not installed", nullptr, "hp2xx is not installed (Debian package hp2xx)"},
        {"exits with an error", "echo 'cannot plot' >&2; exit 3", "hp2xx failed (exit code 3): cannot plot"},
        {"writes no picture but exits with 0", "echo 'no input' >&2; exit 0", "hp2xx wrote no picture: no input"},
        {"writes something that is no picture", "shift 15; echo junk > \"$1\"",
         "hp2xx wrote a picture that cannot be read"},
        {"is killed", "kill -9 $$", "hp2xx crashed"},
    };
    for (const Case& c : cases) {
        // Each case sets PATH anew, so their order does not matter. The folder \"empty\" is never
        // created, so a search there finds nothing.
        if (c.script)
            fakeHp2xx(c.script);
        else
            qputenv("PATH", folder.filePath("empty").toLocal8Bit());
        const VectorDrawing drawing = drawVectorSections(squareSection(), QSize(1000, 800));
        EXPECT_FALSE(drawing.ok()) << c.name;
        EXPECT_TRUE(drawing.picture.isNull()) << c.name;
        // echo ends its text with a line break, so the message from hp2xx has to be trimmed before
        // it goes into the error.
        EXPECT_EQ(drawing.error.indexOf('\n'), -1) << c.name;
        EXPECT_NE(drawing.error.indexOf(c.error), -1) << c.name << ": " << drawing.error.toStdString();
    }
}
