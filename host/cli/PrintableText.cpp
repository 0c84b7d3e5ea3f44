// Escaping and shortening of outside text for messages.
#include "PrintableText.h"

#include <limits>

namespace host {
namespace {

// Length of the well-formed UTF-8 sequence of two or more bytes that starts
// at `at`, or 0 when there is none (overlong forms, surrogates and code
// points beyond U+10FFFF count as malformed).
std::size_t utf8SequenceLength(const std::string& text, std::size_t at, char32_t& codePoint)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(k) & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate)
        return 0;
    return length;
}

void appendEscaped(std::string& out, unsigned char byte)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

} // namespace

std::string printableExcerpt(const std::string& text, std::size_t maxCharacters)
{
    std::string out;
    std::size_t at = 0;
    for (std::size_t shown = 0; at < text.size() && shown < maxCharacters; ++shown) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead >= 0x20 && lead < 0x7F) {
            out += text[at++];
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = lead < 0x80 ? 0 : utf8SequenceLength(text, at, codePoint);
        if (length == 0 || codePoint <= 0x9F) {
            // A control byte, or a malformed or C1 sequence: escape its bytes.
            const std::size_t count = length == 0 ? 1 : length;
            for (std::size_t k = 0; k < count; ++k)
                appendEscaped(out, static_cast<unsigned char>(text[at + k]));
            at += count;
            continue;
        }
        out.append(text, at, length);
        at += length;
    }
    if (at < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string printableText(const std::string& text)
{
    return printableExcerpt(text, std::numeric_limits<std::size_t>::max());
}

} // namespace host
