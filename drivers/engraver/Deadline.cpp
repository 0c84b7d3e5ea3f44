// Texts of time limits and the context behind a socket.
#include "Deadline.h"

#include <boost/asio/execution/context.hpp>
#include <boost/asio/query.hpp>

namespace Lumbra::Net {

std::string timeoutText(Timeout timeout)
{
    const auto milliseconds = timeout.count();
    if (milliseconds % 1000 == 0)
        return std::to_string(milliseconds / 1000) + " s";
    return std::to_string(milliseconds) + " ms";
}

boost::asio::io_context& contextOf(boost::asio::ip::tcp::socket& socket)
{
    // Every socket of the driver is made on an io_context.
    return static_cast<boost::asio::io_context&>(
        boost::asio::query(socket.get_executor(), boost::asio::execution::context));
}

} // namespace Lumbra::Net
