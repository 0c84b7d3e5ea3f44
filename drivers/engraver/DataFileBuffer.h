// An output stream buffer that collects a data file in memory as a list of
// blocks, so a file of hundreds of megabytes is never copied to grow and
// can be sent block by block.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>
#include <vector>

namespace Lumbra::Drivers {

class DataFileBuffer : public std::streambuf {
public:
    DataFileBuffer();

    // Bytes written so far.
    std::size_t size() const;

    // The written bytes in order, in blocks of at most a few megabytes (none
    // when nothing was written); the buffer is empty afterwards.
    std::vector<std::string> takeBlocks();

protected:
    int_type overflow(int_type byte) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;

private:
    void openBlock();

    std::vector<std::string> blocks;
    std::size_t writtenBytes = 0;
    std::size_t nextBlockBytes;
};

} // namespace Lumbra::Drivers
