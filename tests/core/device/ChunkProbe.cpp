// Dynamic casts of chunks inside a library other than the one that made them.
#include "device/ChunkProbe.h"

#include "platform/PluginExport.h"

using Lumbra::Job::Chunk;
using Lumbra::Job::RasterChunk;
using Lumbra::Job::VectorChunk;

// Classifies chunks by dynamic type and builds new ones for callers in another library. A null
// chunk gives OtherChunk, since a dynamic_cast of null yields null.
LAYOUT_PLUGIN_EXPORT int probe_chunk_kind(const Chunk* chunk)
{
    if (dynamic_cast<const RasterChunk*>(chunk))
        return RasterKind;
    if (dynamic_cast<const VectorChunk*>(chunk))
        return VectorKind;
    return OtherChunk;
}

// Any kind other than RasterKind yields a vector chunk with one command; the caller owns the
// result.
LAYOUT_PLUGIN_EXPORT Chunk* probe_make_chunk(int kind)
{
    if (kind == RasterKind) {
        auto* chunk = new RasterChunk;
        chunk->height = 2;
        chunk->width = 9;
        chunk->rows.assign(2, std::vector<std::uint8_t>(2, 0xFF));
        return chunk;
    }
    auto* chunk = new VectorChunk;
    chunk->commands.push_back({Lumbra::Job::VectorCommand::MoveTo, 1.0, 2.0});
    return chunk;
}
