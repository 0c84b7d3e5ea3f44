// Bit packing of dithered rows.
#include "raster/BitPacking.h"

#include "tasks/ParallelExceptions.h"

#include <cstddef>

RasterRow packRowBits(const RasterRow& row)
{
    const std::size_t count = row.size();
    RasterRow packed((count + 7) / 8, 0);
    const std::size_t wholeBytes = count / 8;
    const std::uint8_t* values = row.data();
    for (std::size_t byte = 0; byte < wholeBytes; ++byte, values += 8) {
        unsigned bits = 0;
        for (int bit = 0; bit < 8; ++bit)
            bits = (bits << 1) | unsigned(values[bit] != 0);
        packed[byte] = std::uint8_t(bits);
    }
    for (std::size_t k = wholeBytes * 8; k < count; ++k) {
        if (row[k] != 0)
            packed[k / 8] |= std::uint8_t(0x80u >> (k % 8));
    }
    return packed;
}

void packRows(RasterRows& rows)
{
    const long rowCount = long(rows.size());
    ParallelExceptions exceptions;
#pragma omp parallel for schedule(static) if (rowsWorthThreads(rows))
    for (long r = 0; r < rowCount; ++r) {
        if (!exceptions.failed())
            exceptions.guard([&] { rows[std::size_t(r)] = packRowBits(rows[std::size_t(r)]); });
    }
    exceptions.rethrowFirst();
}
