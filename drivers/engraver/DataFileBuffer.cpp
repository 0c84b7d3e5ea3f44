// Block-wise collection of a data file. Blocks start small and double up to
// a cap, so a small job costs little and a large one at most one block more
// than its size. Bytes are appended into reserved room, so no block is
// filled twice. There is no put area: the writers hand over whole rows and
// sections, not single characters.
#include "DataFileBuffer.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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
    return writtenBytes;
}

std::vector<std::string> DataFileBuffer::takeBlocks()
{
    std::vector<std::string> taken;
    taken.swap(blocks);
    writtenBytes = 0;
    nextBlockBytes = kFirstBlockBytes;
    return taken;
}

DataFileBuffer::int_type DataFileBuffer::overflow(int_type byte)
{
    if (traits_type::eq_int_type(byte, traits_type::eof()))
        return traits_type::not_eof(byte);
    const char c = traits_type::to_char_type(byte);
    xsputn(&c, 1);
    return byte;
}

std::streamsize DataFileBuffer::xsputn(const char* bytes, std::streamsize count)
{
    auto left = static_cast<std::size_t>(count);
    while (left > 0) {
        if (blocks.empty() || blocks.back().size() == blocks.back().capacity())
            openBlock();
        std::string& block = blocks.back();
        const std::size_t part = std::min(block.capacity() - block.size(), left);
        block.append(bytes, part);
        bytes += part;
        left -= part;
        writtenBytes += part;
    }
    return count;
}

void DataFileBuffer::openBlock()
{
    blocks.emplace_back();
    blocks.back().reserve(nextBlockBytes);
    nextBlockBytes = std::min(nextBlockBytes * 2, kLargestBlockBytes);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A large file is written once into fresh memory, where taking it page
    // by page costs about as much as packing it; huge pages, where the system
    // grants them, cut that to one fault per 2 MiB. Only the aligned middle
    // of a block is marked, so nothing outside it is touched.
    constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
    const auto start = reinterpret_cast<std::uintptr_t>(blocks.back().data());
    const std::uintptr_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t last = (start + blocks.back().capacity()) / kHugePage * kHugePage;
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

} // namespace Lumbra::Drivers
