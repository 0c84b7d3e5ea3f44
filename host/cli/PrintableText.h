// Outside text (job files, command lines, plug-in records) as it may appear
// in the host's messages: short, and with no byte that a terminal would read
// as a command.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// How many characters of an offending text a message shows.
constexpr std::size_t kExcerptCharacters = 80;
// How many characters of a plug-in's own message (a driver's reason, which
// may quote an excerpt of its own) a message shows.
constexpr std::size_t kMessageCharacters = 400;

// `text` with control bytes (0x00 to 0x1F, 0x7F), the C1 control characters
// (U+0080 to U+009F) and bytes that are not part of well-formed UTF-8 written
// as \xNN; other characters, UTF-8 sequences included, are kept. When `text`
// has more than `maxCharacters` characters, only the first `maxCharacters`
// are shown, followed by "... (N bytes)" with the full length. Empty stays
// empty.
std::string printableExcerpt(const std::string& text, std::size_t maxCharacters = kExcerptCharacters);

// The same escaping without shortening, for texts that the host prints as
// its own output (plug-in ids, titles and settings).
std::string printableText(const std::string& text);

} // namespace host
