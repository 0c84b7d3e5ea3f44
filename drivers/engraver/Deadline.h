// Time limits of the driver's waits on the engraver: the one limit every
// step uses, and the runner that bounds one asynchronous socket operation.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include <chrono>
#include <cstddef>
#include <string>

namespace Lumbra::Net {

using Timeout = std::chrono::milliseconds;

// How long the driver waits at any one step: for the connect, for each
// acknowledgement, and for each write to make progress (some byte accepted).
inline constexpr Timeout kEngraverTimeout = std::chrono::seconds(30);

// The limit as a message gives it: "30 s" for whole seconds, else "250 ms".
std::string timeoutText(Timeout timeout);

// The I/O context `socket` was created on.
boost::asio::io_context& contextOf(boost::asio::ip::tcp::socket& socket);

// Starts one asynchronous operation on `socket` and runs the socket's
// I/O context until it completes or `timeout` has passed. `start` receives
// the completion handler, a callable taking (error_code, std::size_t).
// Returns the operation's error code, boost::asio::error::timed_out when the
// time ran out (the operation is then cancelled and has finished); the byte
// count goes to `transferred`. Nothing else may be pending on the context.
template <typename Start>
boost::system::error_code runWithDeadline(boost::asio::ip::tcp::socket& socket, Timeout timeout,
                                          std::size_t& transferred, Start&& start)
{
    boost::asio::io_context& context = contextOf(socket);
    bool done = false;
    boost::system::error_code result;
    transferred = 0;
    context.restart();
    start([&](const boost::system::error_code& error, std::size_t count) {
        result = error;
        transferred = count;
        done = true;
    });
    context.run_for(timeout);
    if (done)
        return result;
    boost::system::error_code ignored;
    socket.cancel(ignored);
    // The cancelled operation still completes (aborted, or finished just in
    // time); its handler refers to this frame, so it must run before we return.
    context.restart();
    context.run();
    return result == boost::asio::error::operation_aborted ? boost::system::error_code(boost::asio::error::timed_out)
                                                            : result;
}

} // namespace Lumbra::Net
