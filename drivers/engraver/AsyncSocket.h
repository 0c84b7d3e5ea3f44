// The driver's view of a connection: a write and a read that each take a
// completion handler.
#pragma once

#include <boost/system/error_code.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace Lumbra::Net {

using CompletionHandler = std::function<void(const boost::system::error_code& error, std::uint32_t byteCount)>;

class AsyncSocket {
public:
    AsyncSocket() = default;
    AsyncSocket(const AsyncSocket&) = delete;
    AsyncSocket& operator=(const AsyncSocket&) = delete;
    virtual ~AsyncSocket();

    // Sends all of `data`; returns when it is written.
    virtual void write(std::string data, const CompletionHandler& handler) = 0;
    // Waits for the next byte and replaces `reply` with it.
    virtual void read(std::string& reply, const CompletionHandler& handler) = 0;
};

} // namespace Lumbra::Net
