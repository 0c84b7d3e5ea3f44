// Builders of chunks and jobs for the driver tests, and the encoder's output
// for them as strings.
#pragma once

#include "device/Chunk.h"
#include "device/DeviceJob.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace enginetest {

using Row = std::vector<std::uint8_t>;

// The bytes given as ints, as a string: bytes({0x1B, 'E'}) is "\x1B" "E".
std::string bytes(std::initializer_list<int> values);

// A fixed pseudo-random sequence, the same on every run.
class TestRandom {
public:
    explicit TestRandom(std::uint32_t seed)
        : state(seed)
    {
    }

    // The next number from 0 to range - 1.
    std::uint32_t next(std::uint32_t range)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    }

private:
    std::uint32_t state;
};

// `count` bytes where no two neighbours are equal.
Row distinctBytes(std::size_t count, std::uint8_t start = 1);

// A chunk with the rows given; height and width follow from the rows (width
// in pixels: 8 per byte in mode 0).
std::unique_ptr<Lumbra::Job::RasterChunk> rasterChunk(std::int32_t mode, std::int32_t x, std::int32_t y,
                                                      std::vector<Row> rows, std::int32_t power = 100);

std::unique_ptr<Lumbra::Job::VectorChunk> vectorChunk(std::vector<Lumbra::Job::VectorCommand> commands);

Lumbra::Job::VectorCommand command(std::int32_t type, double a, double b = 0.0);

// A job of the chunks given (borrowed, like a host's), named J1, number 123,
// user u1, 600 dots per inch.
Lumbra::Drivers::DeviceJob job(std::vector<Lumbra::Job::Chunk*> chunks);

std::string dataFileOf(const Lumbra::Drivers::DeviceJob& job);
std::string rasterSectionOf(const Lumbra::Job::RasterChunk& chunk);
std::string vectorSectionOf(const Lumbra::Job::VectorChunk& chunk);

} // namespace enginetest
