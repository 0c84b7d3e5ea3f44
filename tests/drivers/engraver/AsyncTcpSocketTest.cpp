// The blocking socket over a real loopback connection: what a write puts on
// the wire and leaves in the queue, what a read returns, both failures, and
// the time limits on waiting for a byte and on a write that makes no progress.
#include "AsyncTcpSocket.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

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
    AsyncTcpSocket socket{client, std::chrono::milliseconds(200)};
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

TEST_F(LoopbackPair, ReadTakesOneByteAtATime)
{
    boost::asio::write(server, boost::asio::buffer(std::string("\0\1\2", 3)));
    for (const char expected : {'\0', '\1', '\2'}) {
        std::string reply = "old";
        socket.read(reply, handler);
        EXPECT_EQ(reply, std::string(1, expected));
        EXPECT_FALSE(handlerError);
        EXPECT_EQ(handlerCount, 1u);
    }
    EXPECT_EQ(handlerCalls, 3);
}

TEST_F(LoopbackPair, ReadWithoutAnswerTimesOut)
{
    std::string reply = "unchanged";
    const auto start = std::chrono::steady_clock::now();
    try {
        socket.read(reply, handler);
        FAIL() << "read returned";
    } catch (const boost::system::system_error& error) {
        EXPECT_EQ(error.code(), boost::asio::error::timed_out);
        EXPECT_EQ(std::string(error.what()).rfind("read", 0), 0u) << error.what();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(180));
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_EQ(reply, "unchanged");
    EXPECT_EQ(handlerCalls, 0);
    // A byte that comes later is read by the next call.
    boost::asio::write(server, boost::asio::buffer(std::string("z")));
    socket.read(reply, handler);
    EXPECT_EQ(reply, "z");
}

TEST_F(LoopbackPair, WriteToAPeerThatReadsNothingTimesOut)
{
    server.set_option(tcp::socket::receive_buffer_size(16 * 1024));
    client.set_option(tcp::socket::send_buffer_size(16 * 1024));
    try {
        socket.write(std::string(16 * 1024 * 1024, 'x'), handler);
        FAIL() << "write returned";
    } catch (const boost::system::system_error& error) {
        EXPECT_EQ(error.code(), boost::asio::error::timed_out);
        EXPECT_EQ(std::string(error.what()).rfind("write", 0), 0u) << error.what();
    }
    EXPECT_EQ(socket.queuedRequests(), 0u);
}

TEST_F(LoopbackPair, WriteToASlowSteadyReaderCompletes)
{
    // Buffers well above the loopback segment size, so that the window opens
    // as the reader reads instead of waiting for the sender's probes.
    server.set_option(tcp::socket::receive_buffer_size(256 * 1024));
    client.set_option(tcp::socket::send_buffer_size(64 * 1024));
    AsyncTcpSocket patient(client, std::chrono::seconds(1));
    const std::size_t total = 8 * 1024 * 1024;
    std::size_t received = 0;
    // 64 KiB every 10 ms: longer than the 1 s limit in all, never near it
    // between two reads.
    std::thread reader([&] {
        std::string piece(64 * 1024, '\0');
        while (received < total) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            boost::system::error_code error;
            const std::size_t count = server.read_some(boost::asio::buffer(piece), error);
            if (error)
                return;
            received += count;
        }
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(patient.write(std::string(total, 'y'), handler));
    const auto took = std::chrono::steady_clock::now() - start;
    reader.join();
    EXPECT_EQ(received, total);
    EXPECT_GT(took, std::chrono::seconds(1)) << "the reader was not slow enough to show anything";
}
