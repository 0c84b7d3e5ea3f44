// The blocking socket over a real loopback connection: what a write puts on
// the wire and leaves in the queue, what a read returns, and both failures.
#include "AsyncTcpSocket.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>

#include <gtest/gtest.h>

#include <string>

using boost::asio::ip::tcp;
using Lumbra::Net::AsyncTcpSocket;
using Lumbra::Net::CompletionHandler;

namespace {

// A connected pair of loopback sockets, made without threads: the connect
// completes against the listen backlog before the accept.
class LoopbackPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
        client.connect(acceptor.local_endpoint());
        acceptor.accept(server);
    }

    std::string serverReceives(std::size_t count)
    {
        std::string data(count, '\0');
        boost::asio::read(server, boost::asio::buffer(data));
        return data;
    }

    boost::asio::io_context io;
    tcp::socket client{io};
    tcp::socket server{io};
    AsyncTcpSocket socket{client};
    int handlerCalls = 0;
    boost::system::error_code handlerError = boost::asio::error::fault;
    std::uint32_t handlerCount = 0;
    CompletionHandler handler = [this](const boost::system::error_code& error, std::uint32_t count) {
        ++handlerCalls;
        handlerError = error;
        handlerCount = count;
    };
};

} // namespace

TEST_F(LoopbackPair, WriteSendsAllBytesAndEmptiesTheQueue)
{
    socket.write(std::string(100000, 'x') + std::string("\0end", 4), handler);
    EXPECT_EQ(socket.queuedRequests(), 0u);
    EXPECT_EQ(handlerCalls, 0);
    const std::string received = serverReceives(100004);
    EXPECT_EQ(received.substr(99990), std::string(10, 'x') + std::string("\0end", 4));
}

TEST_F(LoopbackPair, EmptyWriteSendsNothing)
{
    socket.write("", handler);
    socket.write("a", handler);
    EXPECT_EQ(socket.queuedRequests(), 0u);
    EXPECT_EQ(serverReceives(1), "a");
    EXPECT_EQ(server.available(), 0u);
}

TEST_F(LoopbackPair, ReadReturnsWhatHasArrived)
{
    boost::asio::write(server, boost::asio::buffer(std::string("\0\1\2", 3)));
    std::string reply = "old";
    socket.read(reply, handler);
    EXPECT_EQ(reply, std::string("\0\1\2", 3));
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_FALSE(handlerError);
    EXPECT_EQ(handlerCount, 3u);
}

TEST_F(LoopbackPair, ReadAfterThePeerClosedThrowsRead)
{
    server.close();
    std::string reply = "unchanged";
    try {
        socket.read(reply, handler);
        FAIL() << "read returned";
    } catch (const boost::system::system_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("read", 0), 0u) << error.what();
        EXPECT_EQ(error.code(), boost::asio::error::eof);
    }
    EXPECT_EQ(reply, "unchanged");
    EXPECT_EQ(handlerCalls, 0);
}

TEST_F(LoopbackPair, FailedWriteThrowsWriteAndLeavesNothingQueued)
{
    client.shutdown(tcp::socket::shutdown_send);
    for (const char* attempt : {"first", "second"}) {
        try {
            socket.write("abc", handler);
            FAIL() << attempt << " write returned";
        } catch (const boost::system::system_error& error) {
            EXPECT_EQ(std::string(error.what()).rfind("write", 0), 0u) << error.what();
        }
        EXPECT_EQ(socket.queuedRequests(), 0u) << attempt;
    }
    EXPECT_EQ(handlerCalls, 0);
}

TEST_F(LoopbackPair, ReadWithAnEmptyHandlerThrowsBadFunctionCall)
{
    boost::asio::write(server, boost::asio::buffer(std::string("z")));
    std::string reply;
    EXPECT_THROW(socket.read(reply, CompletionHandler()), std::bad_function_call);
}
