// One command of a vector job: a settings change or a move or cut in dots.
#pragma once

#include <cstdint>

namespace Lumbra::Job {

struct VectorCommand {
    enum Type : std::int32_t {
        SetSpeed = 0,      // a: speed in percent
        SetPower = 1,      // a: power in percent
        SetFrequency = 2,  // a: pulse frequency
        SetExtraValue = 3, // a: extra value, the unit of RasterChunk::extraValue
        MoveTo = 4,        // (a, b): travel with the laser off, in dots
        LineTo = 5,        // (a, b): cut along a straight line, in dots
    };

    std::int32_t type = SetSpeed;
    double a = 0.0;
    double b = 0.0;
};

static_assert(sizeof(VectorCommand) == 24, "VectorCommand is a 24-byte record");

} // namespace Lumbra::Job
