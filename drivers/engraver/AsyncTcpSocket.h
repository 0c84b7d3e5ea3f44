// A socket over a connected TCP socket: writes pass through a queue of
// requests, but every transfer blocks the calling thread until it is done.
#pragma once

#include "AsyncSocket.h"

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
    // Keeps a reference to `connected`, which must outlive this object and is
    // never opened, closed or shut down by it.
    explicit AsyncTcpSocket(boost::asio::ip::tcp::socket& connected);
    ~AsyncTcpSocket() override;

    // Queues the data and writes it. Throws boost::system::system_error with
    // the text "write" when the transfer fails; the failed request is dropped,
    // so a later write sends only its own bytes. The handler is not called.
    void write(std::string data, const CompletionHandler& handler) override;

    // Blocks until at least one byte has arrived (one receive, so a reply that
    // comes in one piece is taken whole), replaces `reply` with the bytes and
    // calls `handler` with success and their count. Throws
    // boost::system::system_error with the text "read" when the peer has
    // closed the connection or the receive fails; `reply` is then unchanged.
    void read(std::string& reply, const CompletionHandler& handler) override;

    // Requests still waiting in the queue; 0 between calls.
    std::size_t queuedRequests() const;

private:
    // Writes the front request, unless `force` is clear and another request is
    // already waiting behind it.
    void writeNext(bool force);

    boost::asio::ip::tcp::socket& socket;
    std::deque<WriteRequest> queue;
    mutable std::mutex queueMutex;
};

} // namespace Lumbra::Net
