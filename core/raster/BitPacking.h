// Packing dithered rows of 0/1 levels to one bit per pixel, the row layout of
// a one-bit raster chunk: pixel k in bit 7 - (k mod 8) of byte k / 8, most
// significant bit first, spare low bits of the last byte 0.
#pragma once

#include "raster/RasterRows.h"

#include <array>
#include <cstddef>

// The packed form of `row`: ceil(n / 8) bytes for n values; a value other
// than 0 sets its bit. An empty row packs to no bytes.
RasterRow packRowBits(const RasterRow& row);

// Writes ceil(count / 8) bytes to `packed`: the bit of value k is set when it
// reaches least[k mod 8]. packRowBits is this with every least 1. Takes the
// AVX2 form where the processor has it, else the plain one; both give the
// same bytes.
void packAtLeast(const std::uint8_t* values, std::size_t count, const std::array<std::uint8_t, 8>& least,
                 std::uint8_t* packed);
void packAtLeastScalar(const std::uint8_t* values, std::size_t count, const std::array<std::uint8_t, 8>& least,
                       std::uint8_t* packed);
// Only where cpuHasAvx2 (CpuFeatures.h).
void packAtLeastAvx2(const std::uint8_t* values, std::size_t count, const std::array<std::uint8_t, 8>& least,
                     std::uint8_t* packed);

// Replaces every row by its packed form (rows in parallel over OpenMP
// threads). No rows stay no rows. When memory runs out, throws
// std::bad_alloc on the calling thread once every thread has stopped; the
// rows are then part packed, part not.
void packRows(RasterRows& rows);
