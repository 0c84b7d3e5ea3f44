// Key functions of the chunk classes: their type_info and vtables live here,
// in one library, so dynamic casts agree across every library of the process.
#include "device/Chunk.h"

namespace Lumbra::Job {

Chunk::~Chunk() = default;

RasterChunk::~RasterChunk() = default;

std::size_t RasterChunk::rowByteCount(std::int32_t widthDots, std::int32_t mode)
{
    if (widthDots <= 0)
        return 0;
    const auto width = static_cast<std::size_t>(widthDots);
    return mode == OneBitPerPixel ? (width + 7) / 8 : width;
}

VectorChunk::~VectorChunk() = default;

} // namespace Lumbra::Job
