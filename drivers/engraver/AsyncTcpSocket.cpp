// Blocking transfers over a connected TCP socket.
#include "AsyncTcpSocket.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/buffers_iterator.hpp>
#include <boost/asio/completion_condition.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>

#include <utility>

namespace Lumbra::Net {

WriteRequest::WriteRequest(std::string&& bytes, const CompletionHandler& completion)
    : data(std::move(bytes))
    , handler(completion)
{
}

AsyncTcpSocket::AsyncTcpSocket(boost::asio::ip::tcp::socket& connected)
    : socket(connected)
{
}

AsyncTcpSocket::~AsyncTcpSocket() = default;

void AsyncTcpSocket::write(std::string data, const CompletionHandler& handler)
{
    queue.emplace_back(std::move(data), handler);
    writeNext(true);
}

void AsyncTcpSocket::writeNext(bool force)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (!force && queue.size() >= 2)
            return;
    }
    const std::string& data = queue.front().data;
    boost::system::error_code error;
    boost::asio::write(socket, boost::asio::buffer(data), boost::asio::transfer_exactly(data.size()), error);
    queue.pop_front();
    if (error)
        throw boost::system::system_error(error, "write");
}

void AsyncTcpSocket::read(std::string& reply, const CompletionHandler& handler)
{
    boost::asio::streambuf received;
    boost::system::error_code error;
    const std::size_t count = boost::asio::read(socket, received, boost::asio::transfer_at_least(1), error);
    if (error)
        throw boost::system::system_error(error, "read");
    const auto bytes = received.data();
    reply.assign(boost::asio::buffers_begin(bytes), boost::asio::buffers_end(bytes));
    handler(boost::system::error_code(), static_cast<std::uint32_t>(count));
}

std::size_t AsyncTcpSocket::queuedRequests() const
{
    std::lock_guard<std::mutex> lock(queueMutex);
    return queue.size();
}

} // namespace Lumbra::Net
