// Bit packing of dithered rows.
#include "raster/BitPacking.h"

#include "raster/CpuFeatures.h"
#include "tasks/ParallelExceptions.h"

#include <immintrin.h>

#include <cstring>

// Packs byte values to single bits by comparing them with eight bounds that repeat along the row.
// The AVX2 form takes blocks of 32 and leaves the remainder to the scalar one; as 32 is a multiple
// of 8, the remainder starts on a fresh byte and at the first bound. packRows applies this to all
// rows, each iteration replacing only its own row.
void packAtLeastScalar(const std::uint8_t* values, std::size_t count, const std::array<std::uint8_t, 8>& least,
                       std::uint8_t* packed)
{
    const std::size_t wholeBytes = count / 8;
    for (std::size_t byte = 0; byte < wholeBytes; ++byte, values += 8) {
        unsigned bits = 0;
        for (std::size_t bit = 0; bit < 8; ++bit)
            bits = (bits << 1) | unsigned(values[bit] >= least[bit]);
        packed[byte] = std::uint8_t(bits);
    }
    const std::size_t rest = count % 8;
    // Without this return a byte past the end of the packed row would be written.
    if (rest == 0)
        return;
    unsigned bits = 0;
    // The bits fill from the top: three remaining values take bits 7, 6 and 5, and the lower five
    // stay 0.
    for (std::size_t bit = 0; bit < rest; ++bit)
        bits |= unsigned(values[bit] >= least[bit]) << (7 - bit);
    packed[wholeBytes] = std::uint8_t(bits);
}

// 32 values at a time: compared, each group of eight reversed so that its
// first value lands in the byte's top bit, and the comparisons' signs taken.
__attribute__((target("avx2,fma"))) void packAtLeastAvx2(const std::uint8_t* values, std::size_t count,
                                                         const std::array<std::uint8_t, 8>& least,
                                                         std::uint8_t* packed)
{
    std::uint64_t pattern = 0;
    std::memcpy(&pattern, least.data(), 8);
    const __m256i bounds = _mm256_set1_epi64x(std::int64_t(pattern));
    const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2,
                                             1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    std::size_t k = 0;
    for (; k + 32 <= count; k += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + k));
        // The maximum equals v exactly where v reaches its bound. This gives an unsigned
        // comparison, which AVX2 lacks for bytes.
        const __m256i reached = _mm256_cmpeq_epi8(_mm256_max_epu8(v, bounds), v);
        const std::uint32_t bits = std::uint32_t(_mm256_movemask_epi8(_mm256_shuffle_epi8(reached, reverse)));
        // The lowest byte of the word is stored first, so the first eight values land in packed[k
        // / 8].
        std::memcpy(packed + k / 8, &bits, 4);
    }
    packAtLeastScalar(values + k, count - k, least, packed + k / 8);
}

void packAtLeast(const std::uint8_t* values, std::size_t count, const std::array<std::uint8_t, 8>& least,
                 std::uint8_t* packed)
{
    if (cpuHasAvx2())
        packAtLeastAvx2(values, count, least, packed);
    else
        packAtLeastScalar(values, count, least, packed);
}

RasterRow packRowBits(const RasterRow& row)
{
    // Adding 7 rounds up: 13 values need 20 / 8 = 2 bytes.
    RasterRow packed((row.size() + 7) / 8, 0);
    std::array<std::uint8_t, 8> nonZero;
    nonZero.fill(1);
    packAtLeast(row.data(), row.size(), nonZero, packed.data());
    return packed;
}

void packRows(RasterRows& rows)
{
    const long rowCount = long(rows.size());
    ParallelExceptions exceptions;
#pragma omp parallel for schedule(static) if (rowsWorthThreads(rows))
    for (long r = 0; r < rowCount; ++r) {
        // An exception must not leave an OpenMP loop, so guard holds it until rethrowFirst, and
        // rows begun after a failure is seen are skipped.
        if (!exceptions.failed())
            exceptions.guard([&] { rows[std::size_t(r)] = packRowBits(rows[std::size_t(r)]); });
    }
    exceptions.rethrowFirst();
}
