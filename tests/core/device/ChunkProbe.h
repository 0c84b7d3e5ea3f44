// A test-only library that tells chunks apart by their dynamic type and makes
// chunks of its own, to show that chunk types agree across libraries.
#pragma once

#include "device/Chunk.h"

enum ChunkKind { OtherChunk = 0, RasterKind = 1, VectorKind = 2 };

extern "C" {
using ProbeChunkKindFunction = int (*)(const Lumbra::Job::Chunk* chunk);
using ProbeMakeChunkFunction = Lumbra::Job::Chunk* (*)(int kind);
}
