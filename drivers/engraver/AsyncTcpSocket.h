// A socket over a connected TCP socket: writes pass through a queue of
// requests, but every transfer blocks the calling thread until it is done or
// its time limit has passed.
#pragma once

#include "AsyncSocket.h"
#include "Deadline.h"

#include <boost/asio/ip/tcp.hpp>

#include <cstddef>
#include <deque>
#include <mutex>

namespace Lumbra::Net {

// One queued write. Its handler is kept with it but never called.
struct WriteRequest {
    WriteRequest(std::string&& bytes, const CompletionHandler& completion);

    std::string data;
    CompletionHandler handler;
};

class AsyncTcpSocket : public AsyncSocket {
public:
    // Keeps a reference to `connected`, which must outlive this object, was
    // made on an io_context that nothing else uses while this object works,
    // and is never opened, closed or shut down by it. `timeout` bounds each
    // read and each step of progress of a write.
    explicit AsyncTcpSocket(boost::asio::ip::tcp::socket& connected, Timeout timeout = kEngraverTimeout);
    ~AsyncTcpSocket() override;

    // Queues the data and writes it. Throws boost::system::system_error with
    // the text "write" when the transfer fails, with the code
    // boost::asio::error::timed_out when the socket accepts no byte for the
    // whole time limit (a slow reader that keeps taking bytes is waited for;
    // the system takes more bytes once a good part of its send buffer has
    // drained, so a reader counts as stopped when that takes the limit).
    // The failed request is dropped, so a later write sends only its own
    // bytes. The handler is not called.
    void write(std::string data, const CompletionHandler& handler) override;

    // Blocks until one byte has arrived, replaces `reply` with that byte and
    // calls `handler` with success and 1. Bytes behind it stay for the next
    // read, so acknowledgements that arrive together are each read once.
    // Throws boost::system::system_error with the text "read" when the peer
    // has closed the connection or the receive fails, with the code
    // boost::asio::error::timed_out when no byte comes within the time limit;
    // `reply` is then unchanged and the handler is not called.
    void read(std::string& reply, const CompletionHandler& handler) override;

    // Requests still waiting in the queue; 0 between calls.
    std::size_t queuedRequests() const;

private:
    // Writes the front request, unless `force` is clear and another request is
    // already waiting behind it.
    void writeNext(bool force);

    boost::asio::ip::tcp::socket& socket;
    Timeout timeout;
    std::deque<WriteRequest> queue;
    mutable std::mutex queueMutex;
};

} // namespace Lumbra::Net
