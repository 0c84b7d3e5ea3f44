// Blocking transfers over a connected TCP socket. Each transfer is an
// asynchronous operation run on the socket's context under a deadline, so a
// peer that stops answering or reading cannot hold the caller for ever.
#include "AsyncTcpSocket.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/read.hpp>
#include <boost/system/system_error.hpp>

#include <utility>

namespace Lumbra::Net {

WriteRequest::WriteRequest(std::string&& bytes, const CompletionHandler& completion)
    : data(std::move(bytes))
    , handler(completion)
{
}

AsyncTcpSocket::AsyncTcpSocket(boost::asio::ip::tcp::socket& connected, Timeout timeout)
    : socket(connected)
    , timeout(timeout)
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
    // One deadline per partial write: the limit is on progress, not on the
    // time the whole transfer takes.
    boost::system::error_code error;
    for (std::size_t written = 0; written < data.size() && !error;) {
        std::size_t accepted = 0;
        error = runWithDeadline(socket, timeout, accepted, [&](auto handler) {
            socket.async_write_some(boost::asio::buffer(data.data() + written, data.size() - written), handler);
        });
        written += accepted;
    }
    queue.pop_front();
    if (error)
        throw boost::system::system_error(error, "write");
}

void AsyncTcpSocket::read(std::string& reply, const CompletionHandler& handler)
{
    char byte = 0;
    std::size_t count = 0;
    const boost::system::error_code error = runWithDeadline(socket, timeout, count, [&](auto completion) {
        boost::asio::async_read(socket, boost::asio::buffer(&byte, 1), completion);
    });
    if (error)
        throw boost::system::system_error(error, "read");
    reply.assign(1, byte);
    handler(boost::system::error_code(), static_cast<std::uint32_t>(count));
}

std::size_t AsyncTcpSocket::queuedRequests() const
{
    std::lock_guard<std::mutex> lock(queueMutex);
    return queue.size();
}

} // namespace Lumbra::Net
