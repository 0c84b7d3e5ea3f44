// The parts of a device job: raster rows and vector commands. Plain records
// without Qt, shared by the core (which builds raster chunks) and the driver
// (which tells chunks apart by their dynamic type).
#pragma once

#include "device/DeviceApi.h"
#include "device/VectorCommand.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Lumbra::Job {

// Polymorphic base of every chunk; always destroyed through this type.
class LUMBRA_DEVICE_API Chunk {
public:
    Chunk() = default;
    Chunk(const Chunk&) = default;
    Chunk& operator=(const Chunk&) = default;
    virtual ~Chunk();
};

// A block of raster rows. Positions and sizes are in dots of `dpi`, measured
// from the top-left corner of the job's bed rectangle.
//
// Row layout: mode 0 holds ceil(width / 8) bytes per row, pixel k in bit
// 7 - (k mod 8) of byte k / 8 (set = engrave, spare low bits 0); mode 1 holds
// width bytes per row, each a level from 0 to 100.
class LUMBRA_DEVICE_API RasterChunk : public Chunk {
public:
    enum Mode : std::int32_t {
        OneBitPerPixel = 0,
        LevelPerPixel = 1,
    };

    // Bytes of one row of `widthDots` pixels in `mode`; 0 for a width <= 0.
    static std::size_t rowByteCount(std::int32_t widthDots, std::int32_t mode);

    ~RasterChunk() override;

    std::int32_t dpi = 0;
    std::int32_t power = 0;        // percent; set by the host
    std::int32_t speed = 0;        // sent unchanged; set by the host
    double extraValue = 0.0;       // set by the host
    std::int32_t height = 0;       // rows
    std::int32_t width = 0;        // pixels per row
    std::int32_t x = 0;            // left edge in dots
    std::int32_t y = 0;            // top edge in dots
    std::int32_t mode = OneBitPerPixel;
    std::vector<std::vector<std::uint8_t>> rows;
};

// A list of vector commands in output order.
class LUMBRA_DEVICE_API VectorChunk : public Chunk {
public:
    ~VectorChunk() override;

    std::vector<VectorCommand> commands;
};

} // namespace Lumbra::Job
