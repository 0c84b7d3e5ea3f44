// The host's job file format: what it reads, byte for byte on the wire, and
// how it refuses what it cannot read.
#include "JobFile.h"

#include "support/TestJobs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorCommand;
using namespace enginetest;

namespace {

// Uses a comment on its own line and one behind a command, indented lines, a name with a space in
// it and a number with a leading zero. At mode 0 a row of width 16 takes two bytes, so each row
// has four hexadecimal digits.
const char* const kJobFile = R"(# a hand-written job
name Test plate
number 042
user alice
resolution 600
header 1
vector
  speed 50
  power 20
  frequency 1600
  extra 1.0
  move 10 20
  line 30 40   # first cut
end
raster x=10 y=20 width=16 mode=0 power=50 speed=90 extra=2.52
  row 00f0
  row 0102
end
)";

// Goes through the stream overload, so these texts need no file on disk.
host::HostJob read(const std::string& text)
{
    std::istringstream in(text);
    return host::readJobFile(in);
}

// Returns the refusal's message, or "(accepted)" if there was none, so the table below can compare
// plain strings.
std::string errorOf(const std::string& text)
{
    try {
        read(text);
    } catch (const host::JobFileError& error) {
        return error.what();
    }
    return "(accepted)";
}

} // namespace

TEST(JobFile, ReadsAJobFile)
{
    const host::HostJob parsed = read(kJobFile);

    // The commands stand in the order of the file's lines, settings before the moves.
    const auto vector = vectorChunk({command(VectorCommand::SetSpeed, 50), command(VectorCommand::SetPower, 20),
                                     command(VectorCommand::SetFrequency, 1600),
                                     command(VectorCommand::SetExtraValue, 1.0), command(VectorCommand::MoveTo, 10, 20),
                                     command(VectorCommand::LineTo, 30, 40)});
    // The width is not passed: two bytes per row at 8 pixels each give the 16 that the file
    // states.
    auto raster = rasterChunk(RasterChunk::OneBitPerPixel, 10, 20, {{0x00, 0xF0}, {0x01, 0x02}}, 50);
    // The builder takes only the power, so speed and extra value are set afterwards.
    raster->speed = 90;
    raster->extraValue = 2.52;
    // The job borrows both chunks, so vector and raster must live until it has been encoded at the
    // end. The builder's 600 dots per inch already match the file; its name, number and user do
    // not and are replaced below.
    Lumbra::Drivers::DeviceJob expected = job({vector.get(), raster.get()});
    expected.name = "Test plate";
    expected.number = "042";
    expected.user = "alice";
    expected.headerFlag = true;

    EXPECT_EQ(parsed.job.name, "Test plate");
    EXPECT_EQ(parsed.job.user, "alice");
    // The number is kept as text; as an integer it would lose the leading zero.
    EXPECT_EQ(parsed.job.number, "042");
    ASSERT_EQ(parsed.job.chunks.size(), 2u);
    // Comparing the encoded bytes covers whatever of the chunks and the header reaches the device,
    // without a check for each field.
    EXPECT_EQ(dataFileOf(parsed.job), dataFileOf(expected));
}

// Every white-space byte separates words and a line of them only is blank,
// wherever the line stands: the same job comes out as from the plain file.
TEST(JobFile, WhiteSpaceIsTheSameEverywhere)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"form feed line between statements", "name Test plate\n\f\nvector\nmove 1 2\nend\n"},
        {"vertical tab line inside a vector chunk", "name Test plate\nvector\n\v\nmove 1 2\nend\n"},
        {"lone carriage return line", "name Test plate\r\n\r\r\nvector\r\nmove 1 2\r\nend\r\n"},
        {"extra carriage return after the name", "name Test plate\r\r\nvector\nmove 1 2\nend\n"},
        {"words split by form feed and vertical tab", "name Test plate\nvector\nmove\f1\v2\nend\n"},
        {"white space only before a comment", "name Test plate\n\f\v # note\nvector\nmove 1 2\nend\n"},
    };
    for (const Case& c : cases) {
        try {
            const host::HostJob parsed = read(c.text);
            // The space inside the name has to survive while carriage returns at its end are
            // dropped.
            EXPECT_EQ(parsed.job.name, "Test plate") << c.name;
            ASSERT_EQ(parsed.job.chunks.size(), 1u) << c.name;
            // The job holds its chunks through the base type. The cast gives null for another kind
            // of chunk, which the next line catches.
            const auto* vector = dynamic_cast<const Lumbra::Job::VectorChunk*>(parsed.job.chunks.front());
            ASSERT_NE(vector, nullptr) << c.name;
            ASSERT_EQ(vector->commands.size(), 1u) << c.name;
            EXPECT_EQ(vector->commands.front().a, 1.0) << c.name;
            EXPECT_EQ(vector->commands.front().b, 2.0) << c.name;
        } catch (const host::JobFileError& error) {
            // A refusal is a failure of this case only; the loop goes on with the next one.
            ADD_FAILURE() << c.name << ": " << error.what();
        }
    }
}

TEST(JobFile, BlankLinesOfEveryKindInsideARasterChunk)
{
    // The lines holding only a form feed, or a vertical tab and a carriage return, must not count
    // as rows: one row of one byte is left.
    const host::HostJob parsed = read("raster width=8 mode=0\n\f\n row ff\n\v\r\nend\n");
    ASSERT_EQ(parsed.job.chunks.size(), 1u);
    const auto* raster = dynamic_cast<const RasterChunk*>(parsed.job.chunks.front());
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->rows, (std::vector<Row>{{0xFF}}));
}

TEST(JobFile, ErrorsNameTheLine)
{
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // Far longer than a message will quote: the expected texts show the first 80 bytes and then
    // the full length.
    const std::string longWord(10000, 'a');
    // Lines count from 1. A chunk without end is reported at the last line read, and a job without
    // chunks has no line to name. The position 99999999999 is a valid number but above 2147483647,
    // the largest 32-bit integer; likewise inf is read as a number and refused for not being
    // finite. Control bytes appear in a message as text such as \x1b.
    const Case cases[] = {
        {"unknown statement", "name x\nprint now\n", "line 2: unknown statement: print now"},
        {"row of the wrong length", "raster width=16 mode=0\nrow 00\nend\n", "line 2: a row of width 16 needs 2 bytes"},
        {"row that is not hexadecimal", "raster width=8 mode=0\nrow zz\nend\n", "line 2: not a hexadecimal byte: zz"},
        {"mode out of the two", "raster width=8 mode=3\nend\n", "line 1: raster chunk needs mode=0 or mode=1"},
        {"missing width", "raster mode=1\nend\n", "line 1: raster chunk needs width=N with N of 0 or more"},
        {"position beyond int32", "raster x=99999999999 width=1 mode=1\nrow 01\nend\n", "line 1: x out of range: 99999999999"},
        {"coordinate that is no number", "vector\nmove 1 two\nend\n", "line 2: y is not a number: two"},
        {"coordinate that is not finite", "vector\nline inf 0\nend\n", "line 2: x must be finite: inf"},
        {"chunk without end", "vector\nmove 1 2\n", "line 2: vector chunk without end"},
        {"job number of letters", "number 12a\nvector\nend\n", "line 1: the job number must be made of decimal digits: 12a"},
        {"no chunks", "name empty\nnumber 001\n", "the job has no chunks (it needs a vector or raster chunk)"},
        {"empty file", "", "the job has no chunks (it needs a vector or raster chunk)"},
        {"escape sequence in a statement", "\x1b[2J\x1b]0;owned\x07\n",
         "line 1: unknown statement: \\x1b[2J\\x1b]0;owned\\x07"},
        {"very long statement", longWord + "\n",
         "line 1: unknown statement: " + std::string(80, 'a') + "... (10000 bytes)"},
        {"very long number", "vector\nmove " + longWord + " 0\nend\n",
         "line 2: x is not a number: " + std::string(80, 'a') + "... (10000 bytes)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.text), c.error) << c.name;
}

TEST(JobFile, FilesThatAreNoJobFiles)
{
    QTemporaryDir folder;
    // Without a folder the paths below would point elsewhere, so the test stops here.
    ASSERT_TRUE(folder.isValid());
    const std::string directory = folder.path().toStdString();
    const std::string empty = directory + "/empty.job";
    // Opening for output creates the file, and closing it at once leaves it with no bytes.
    std::ofstream(empty).close();
    struct Case {
        const char* name;
        std::string path;
        std::string error;
    };
    // The device /dev/zero never runs out of data, so it has to be refused before any reading, or
    // the test would not end. The empty file is a regular one and gets as far as the parser, whose
    // message is the same as for an empty text.
    const Case cases[] = {
        {"a directory", directory, "it is a directory, not a job file"},
        {"a missing file", directory + "/missing.job", "cannot open it: No such file or directory"},
        {"an empty file", empty, "the job has no chunks (it needs a vector or raster chunk)"},
        {"a device without end", "/dev/zero", "it is not a regular file (devices and pipes are not read)"},
    };
    for (const Case& c : cases) {
        try {
            host::readJobFile(c.path);
            // Reached only if the path was read without a refusal.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const host::JobFileError& error) {
            EXPECT_EQ(std::string(error.what()), c.error) << c.name;
        }
    }
}
