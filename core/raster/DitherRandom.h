// The pseudo-random source of random dithering: uniform integers from 0 to
// exactly 32767, whatever the platform's RAND_MAX or Qt's qrand would give.
#pragma once

#include <cstdint>

class DitherRandom {
public:
    static constexpr int kMax = 32767;

    // Every generator starts from the same state, so an unseeded run repeats.
    DitherRandom() = default;
    explicit DitherRandom(std::uint32_t seed) : state(seed) {}

    // The next integer, uniform from 0 to kMax inclusive.
    int next()
    {
        // The linear congruential step of the C standard's sample rand(); its
        // bits 16 to 30 have full period and are uniform over 0..32767.
        state = state * 1103515245u + 12345u;
        return int((state >> 16) & 0x7FFFu);
    }

    // The generator of the calling thread; threads never share one.
    static DitherRandom& forThisThread();

private:
    std::uint32_t state = 1;
};
