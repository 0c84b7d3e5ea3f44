// Block-wise collection of a data file. Blocks start small and double up to
// a cap, so a small job costs little and a large one at most one block more
// than its size.
#include "DataFileBuffer.h"

#include <algorithm>
#include <cstring>

namespace Lumbra::Drivers {
namespace {

constexpr std::size_t kFirstBlockBytes = 64 * 1024;
constexpr std::size_t kLargestBlockBytes = 4 * 1024 * 1024;

} // namespace

DataFileBuffer::DataFileBuffer()
    : nextBlockBytes(kFirstBlockBytes)
{
}

std::size_t DataFileBuffer::size() const
{
    return closedBytes + static_cast<std::size_t>(pptr() - pbase());
}

std::vector<std::string> DataFileBuffer::takeBlocks()
{
    closeBlock();
    std::vector<std::string> taken;
    taken.swap(blocks);
    if (!taken.empty() && taken.back().empty())
        taken.pop_back();
    closedBytes = 0;
    nextBlockBytes = kFirstBlockBytes;
    return taken;
}

DataFileBuffer::int_type DataFileBuffer::overflow(int_type byte)
{
    if (traits_type::eq_int_type(byte, traits_type::eof()))
        return traits_type::not_eof(byte);
    openBlock();
    *pptr() = traits_type::to_char_type(byte);
    pbump(1);
    return byte;
}

std::streamsize DataFileBuffer::xsputn(const char* bytes, std::streamsize count)
{
    std::streamsize written = 0;
    while (written < count) {
        if (pptr() == epptr())
            openBlock();
        const std::streamsize room = epptr() - pptr();
        const std::streamsize part = std::min(room, count - written);
        std::memcpy(pptr(), bytes + written, static_cast<std::size_t>(part));
        // pbump takes an int; a part never exceeds the largest block.
        pbump(static_cast<int>(part));
        written += part;
    }
    return written;
}

void DataFileBuffer::closeBlock()
{
    if (blocks.empty())
        return;
    const auto used = static_cast<std::size_t>(pptr() - pbase());
    blocks.back().resize(used);
    closedBytes += used;
    setp(nullptr, nullptr);
}

void DataFileBuffer::openBlock()
{
    closeBlock();
    blocks.emplace_back(nextBlockBytes, '\0');
    nextBlockBytes = std::min(nextBlockBytes * 2, kLargestBlockBytes);
    char* const start = blocks.back().data();
    setp(start, start + blocks.back().size());
}

} // namespace Lumbra::Drivers
