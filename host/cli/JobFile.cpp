// Parser of the host's job files. Numbers are read with std::from_chars,
// which knows no locale and refuses values beyond the target type.
#include "JobFile.h"

#include "PrintableText.h"

#include "device/DeviceUnits.h"
#include "device/VectorCommand.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace host {
namespace {

using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorChunk;
using Lumbra::Job::VectorCommand;

// The one set of white-space bytes of the format: words are split at them, a
// line of nothing else is blank, and they are trimmed from the job name.
constexpr const char* kWhiteSpace = " \t\n\v\f\r";

// Runs of white space count as one separator, so no word is ever empty; a blank line gives an
// empty list.
std::vector<std::string> wordsOf(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t start = line.find_first_not_of(kWhiteSpace);
    while (start != std::string::npos) {
        const std::size_t end = line.find_first_of(kWhiteSpace, start);
        // For the last word `end` is npos, and substr cuts the oversized length down to what is
        // left of the line.
        words.push_back(line.substr(start, end - start));
        start = end == std::string::npos ? end : line.find_first_not_of(kWhiteSpace, end);
    }
    return words;
}

bool isBlank(const std::string& line)
{
    return line.find_first_not_of(kWhiteSpace) == std::string::npos;
}

// The line after its first word, without the white space around it.
std::string restAfterFirstWord(const std::string& line)
{
    // Needs a line with at least one word, as nextStatement returns. For "name  Test plate " the
    // result is "Test plate": inner spaces stay, outer ones go. A first word with nothing after it
    // gives an empty string.
    const std::size_t start = line.find_first_not_of(kWhiteSpace);
    const std::size_t gap = line.find_first_of(kWhiteSpace, start);
    const std::size_t rest = gap == std::string::npos ? gap : line.find_first_not_of(kWhiteSpace, gap);
    if (rest == std::string::npos)
        return std::string();
    const std::size_t last = line.find_last_not_of(kWhiteSpace);
    return line.substr(rest, last + 1 - rest);
}

// Checks the characters without converting them, so the job number stays text: leading zeros as in
// "001" survive and its length is not bound by an integer type.
bool isDecimalDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Reads the stream once, line by line, into `parsed`. The job level takes a statement and hands
// over to vectorChunk or rasterChunk, which read on through the same nextStatement until their
// "end", so line numbers stay right across both levels. The first fault throws, and the partly
// built job goes with the parser.
class Parser {
public:
    explicit Parser(std::istream& in)
        : in(in)
    {
        parsed.job.name = "layouthost job";
        parsed.job.number = "001";
        parsed.job.user = "layouthost";
        parsed.job.resolution = Lumbra::Job::kEngraverDotsPerInch;
    }

    HostJob parse()
    {
        std::string line;
        while (nextStatement(line))
            jobStatement(line);
        if (parsed.job.chunks.empty())
            throw JobFileError(0, "the job has no chunks (it needs a vector or raster chunk)");
        // The move must be spelled out because `parsed` is a member, and a HostJob cannot be
        // copied since it owns its chunks through unique_ptr. It also leaves the parser fit for
        // one parse only.
        return std::move(parsed);
    }

private:
    [[noreturn]] void fail(const std::string& problem) const { throw JobFileError(lineNumber, problem); }

    // The next line that is not blank or a comment; false at the end. A line
    // returned holds at least one word.
    bool nextStatement(std::string& line)
    {
        while (std::getline(in, line)) {
            // Counted before anything is skipped, so blank and comment lines keep the number in
            // step with what an editor shows.
            ++lineNumber;
            const std::size_t comment = line.find('#');
            // The cut applies anywhere in a line, even inside a job name: "name Plate #2" sets the
            // name "Plate".
            if (comment != std::string::npos)
                line.erase(comment);
            if (!isBlank(line))
                return true;
        }
        // getline stops the loop both at the end of the file and on a read error; only bad() tells
        // them apart, and without it a truncated read would pass for a complete file.
        if (in.bad())
            fail("the file could not be read");
        return false;
    }

    // Accepts `text` only when it is a number from its first to its last character. `what` names
    // the value in the message.
    template <typename Number>
    Number number(const std::string& text, const char* what) const
    {
        Number value{};
        const char* const end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (error == std::errc::result_out_of_range)
            fail(std::string(what) + " out of range: " + printableExcerpt(text));
        // from_chars stops quietly at the first character it cannot use, so "12x" reads as 12 with
        // `stop` at the x; comparing `stop` with `end` refuses it. Empty text ends here too, as an
        // invalid argument.
        if (error != std::errc() || stop != end)
            fail(std::string(what) + " is not a number: " + printableExcerpt(text));
        return value;
    }

    // from_chars also reads "inf" and "nan" as valid doubles, hence the extra check. The vector
    // settings and the raster field "extra" pass through here as well as x and y.
    double coordinate(const std::string& text, const char* what) const
    {
        const double value = number<double>(text, what);
        if (!std::isfinite(value))
            fail(std::string(what) + " must be finite: " + printableExcerpt(text));
        return value;
    }

    // A known keyword with the wrong number of words matches no branch and ends as an unknown
    // statement. A repeated setting replaces the earlier one, while each vector or raster adds a
    // chunk.
    void jobStatement(const std::string& line)
    {
        const std::vector<std::string> words = wordsOf(line);
        const std::string& keyword = words.front();
        if (keyword == "name") {
            parsed.job.name = restAfterFirstWord(line);
        } else if (keyword == "user" && words.size() == 2) {
            parsed.job.user = words[1];
        } else if (keyword == "number" && words.size() == 2) {
            if (!isDecimalDigits(words[1]))
                fail("the job number must be made of decimal digits: " + printableExcerpt(words[1]));
            parsed.job.number = words[1];
        } else if (keyword == "resolution" && words.size() == 2) {
            // Raster chunks copy this value as their default dpi when they start, so it affects
            // only those further down: "resolution 300" after a raster leaves that chunk at 600.
            parsed.job.resolution = number<std::int32_t>(words[1], "resolution");
        } else if (keyword == "header" && words.size() == 2 && (words[1] == "0" || words[1] == "1")) {
            parsed.job.headerFlag = words[1] == "1";
        } else if (keyword == "vector" && words.size() == 1) {
            vectorChunk();
        } else if (keyword == "raster") {
            rasterChunk(words);
        } else {
            fail("unknown statement: " + printableExcerpt(line));
        }
    }

    void vectorChunk()
    {
        static const std::map<std::string, std::int32_t> settings{{"speed", VectorCommand::SetSpeed},
                                                                   {"power", VectorCommand::SetPower},
                                                                   {"frequency", VectorCommand::SetFrequency},
                                                                   {"extra", VectorCommand::SetExtraValue}};
        auto chunk = std::make_unique<VectorChunk>();
        std::string line;
        for (;;) {
            if (!nextStatement(line))
                fail("vector chunk without end");
            const std::vector<std::string> words = wordsOf(line);
            VectorCommand command;
            // "end" counts only when it stands alone; "end now" goes on to the checks below and is
            // refused.
            if (words.size() == 1 && words[0] == "end")
                break;
            const auto setting = settings.find(words[0]);
            if (setting != settings.end() && words.size() == 2) {
                command.type = setting->second;
                command.a = coordinate(words[1], words[0].c_str());
            } else if ((words[0] == "move" || words[0] == "line") && words.size() == 3) {
                command.type = words[0] == "move" ? VectorCommand::MoveTo : VectorCommand::LineTo;
                command.a = coordinate(words[1], "x");
                command.b = coordinate(words[2], "y");
            } else {
                fail("unknown vector command: " + printableExcerpt(line));
            }
            chunk->commands.push_back(command);
        }
        // The chunk joins the job only once its "end" is read. It may hold no commands at all.
        parsed.add(std::move(chunk));
    }

    void rasterField(RasterChunk& chunk, const std::string& key, const std::string& value)
    {
        if (key == "x")
            chunk.x = number<std::int32_t>(value, "x");
        else if (key == "y")
            chunk.y = number<std::int32_t>(value, "y");
        else if (key == "width")
            chunk.width = number<std::int32_t>(value, "width");
        else if (key == "mode")
            chunk.mode = number<std::int32_t>(value, "mode");
        else if (key == "dpi")
            chunk.dpi = number<std::int32_t>(value, "dpi");
        else if (key == "power")
            chunk.power = number<std::int32_t>(value, "power");
        else if (key == "speed")
            chunk.speed = number<std::int32_t>(value, "speed");
        else if (key == "extra")
            chunk.extraValue = coordinate(value, "extra");
        else
            fail("unknown raster field: " + printableExcerpt(key));
    }

    // Reads the fields from the "raster" line itself, then the rows from the lines after it.
    void rasterChunk(const std::vector<std::string>& words)
    {
        auto chunk = std::make_unique<RasterChunk>();
        chunk->dpi = parsed.job.resolution;
        chunk->power = 100;
        chunk->speed = 100;
        chunk->extraValue = 1.0;
        // -1 marks the two required fields as not given. The checks after the loop catch the mark,
        // and refuse a negative width or another mode written in the file with the same message.
        chunk->width = -1;
        chunk->mode = -1;
        for (std::size_t i = 1; i < words.size(); ++i) {
            // The split is at the first '=', so "x=1=2" has the value "1=2", which is then refused
            // as a number. When a key is repeated the last value holds.
            const std::size_t equals = words[i].find('=');
            if (equals == std::string::npos)
                fail("raster field without '=': " + printableExcerpt(words[i]));
            rasterField(*chunk, words[i].substr(0, equals), words[i].substr(equals + 1));
        }
        if (chunk->width < 0)
            fail("raster chunk needs width=N with N of 0 or more");
        if (chunk->mode != RasterChunk::OneBitPerPixel && chunk->mode != RasterChunk::LevelPerPixel)
            fail("raster chunk needs mode=0 or mode=1");
        // Width and mode must be settled by now, since the byte count of a row depends on both.
        // The height is never written in the file: it is the number of rows read, 0 when "end"
        // follows at once.
        rasterRows(*chunk);
        chunk->height = static_cast<std::int32_t>(chunk->rows.size());
        parsed.add(std::move(chunk));
    }

    void rasterRows(RasterChunk& chunk)
    {
        const std::size_t rowBytes = RasterChunk::rowByteCount(chunk.width, chunk.mode);
        std::string line;
        for (;;) {
            if (!nextStatement(line))
                fail("raster chunk without end");
            const std::vector<std::string> words = wordsOf(line);
            if (words.size() == 1 && words[0] == "end")
                return;
            if (words[0] != "row" || words.size() > 2)
                fail("expected a row or end: " + printableExcerpt(line));
            // A bare "row" stands for an empty row, which fits only a chunk of width 0.
            const std::string hex = words.size() == 2 ? words[1] : std::string();
            // Two digits make one byte: width 16 in mode 0 needs 2 bytes, so "00f0" fits and gives
            // 0x00 and 0xf0, while mode 1 needs 16 bytes, or 32 digits. The exact length also
            // keeps the pointers in the loop below inside `hex`.
            if (hex.size() != 2 * rowBytes)
                fail("a row of width " + std::to_string(chunk.width) + " needs " + std::to_string(rowBytes)
                     + " bytes");
            std::vector<std::uint8_t> row(rowBytes);
            for (std::size_t k = 0; k < rowBytes; ++k) {
                const char* const start = hex.data() + 2 * k;
                const auto [stop, error] = std::from_chars(start, start + 2, row[k], 16);
                // Both digits must be used: for "1g" from_chars reports success with the value 1
                // but stops at the g.
                if (error != std::errc() || stop != start + 2)
                    fail("not a hexadecimal byte: " + printableExcerpt(hex.substr(2 * k, 2)));
            }
            chunk.rows.push_back(std::move(row));
        }
    }

    std::istream& in;
    HostJob parsed;
    int lineNumber = 0;
};

} // namespace

JobFileError::JobFileError(int line, const std::string& problem)
    : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + problem : problem)
{
}

HostJob readJobFile(std::istream& in)
{
    return Parser(in).parse();
}

HostJob readJobFile(const std::string& path)
{
    // Only a regular file is opened: a pipe could block the open for ever
    // and a device could hand out data without end.
    std::error_code error;
    // The overload with an error code does not throw. A missing file fails both checks below and
    // reaches the open, whose failure gives the message.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status))
        throw JobFileError(0, "it is a directory, not a job file");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw JobFileError(0, "it is not a regular file (devices and pipes are not read)");
    std::ifstream in(path);
    if (!in)
        throw JobFileError(0, std::string("cannot open it: ") + std::strerror(errno));
    return readJobFile(in);
}

} // namespace host
