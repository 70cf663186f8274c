// A bare HTTP server on 127.0.0.1 for what a well-behaved server never does:
// announce a length it does not send, send a body that never ends or comes a
// byte at a time, answer with a status or a transfer coding nobody asked
// for, or never finish its headers. Every request gets the same answer,
// framed, sized and paced as asked. Once it has sent what it means to, the
// server holds the connection open until the client hangs up, so a client
// that waits for the rest waits for ever, or closes it when asked to; an
// endless body is sent until the client hangs up. Connections are served one
// at a time on one thread, which the destructor stops even mid-send.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace test {

enum class BodyFraming { content_length, chunked, until_close };
// What the server does once it has sent the body as asked.
enum class AfterBody { hold, close };

struct RawReply {
    static constexpr std::uint64_t endless = UINT64_MAX;

    BodyFraming framing = BodyFraming::content_length;
    // The Content-Length header, with BodyFraming::content_length.
    std::uint64_t announced = 0;
    // Body bytes sent, or `endless`.
    std::uint64_t sent = 0;
    AfterBody after = AfterBody::hold;
    // The status line after "HTTP/1.1 ".
    std::string_view status = "200 OK";
    // Header lines, each ending in CRLF, sent after the one that frames the body.
    std::string_view headers = {};
    // The Transfer-Encoding of a chunked body.
    std::string_view coding = "chunked";
    // The body's bytes instead of `sent` bytes of the pattern.
    std::string_view body = {};
    // The body goes out in pieces of this many bytes, `pause` apart.
    std::uint64_t piece = 16 * 1024;
    std::chrono::milliseconds pause{0};
    // When set, no answer ever comes: `opening` once, then this over and
    // over, `pause` apart, until the client hangs up (endless interim
    // answers, or header lines that never end).
    std::string_view endless_text = {};
    std::string_view opening = {};
};

class RawHttpServer {
public:
    explicit RawHttpServer(RawReply reply) : m_reply(reply)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_socket, 8) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("raw HTTP server: cannot listen on 127.0.0.1");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~RawHttpServer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            // Wakes a send blocked on a client that stopped reading.
            if (m_client >= 0)
                ::shutdown(m_client, SHUT_RDWR);
        }
        ::shutdown(m_socket, SHUT_RDWR); // wakes the blocked accept()
        m_thread.join();
        ::close(m_socket);
    }

    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    std::string url(std::string_view path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
    }

    // The body byte at this offset: a pattern, so that bytes out of order
    // or lost show.
    static char body_byte(std::uint64_t offset) { return static_cast<char>((offset * 131 + offset / 4093) & 0xff); }

    // True once a connection has ended because its client hung up (not
    // because the server was stopped) within the timeout.
    bool wait_for_hangup(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        std::unique_lock lock(m_mutex);
        return m_hangup.wait_for(lock, timeout, [&] { return m_hangups > 0; });
    }

    std::uint64_t body_bytes_sent() const { return m_body_sent.load(); }

    // The head of the last request received.
    std::string last_request()
    {
        std::lock_guard lock(m_mutex);
        return m_request;
    }

private:
    bool stopping()
    {
        std::lock_guard lock(m_mutex);
        return m_stopping;
    }

    // Waits for something to read or the peer going; false when stopping.
    bool wait_readable(int client)
    {
        while (!stopping()) {
            pollfd p{client, POLLIN | POLLRDHUP, 0};
            if (::poll(&p, 1, 50) != 0)
                return true;
        }
        return false;
    }

    // Waits out the reply's pause; false when stopping or the client hung up.
    bool rest(int client)
    {
        const auto until = std::chrono::steady_clock::now() + m_reply.pause;
        while (std::chrono::steady_clock::now() < until) {
            if (stopping())
                return false;
            pollfd p{client, POLLIN | POLLRDHUP, 0};
            if (::poll(&p, 1, 20) > 0) {
                char dropped[256];
                if (::recv(client, dropped, sizeof dropped, MSG_DONTWAIT) <= 0)
                    return false;
            }
        }
        return !stopping();
    }

    bool send_all(int client, std::string_view bytes)
    {
        while (!bytes.empty()) {
            ssize_t n = ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Sends the body; false when the client went away first.
    bool send_body(int client)
    {
        const std::uint64_t piece_size = std::max<std::uint64_t>(m_reply.piece, 1);
        const std::uint64_t total = m_reply.body.empty() ? m_reply.sent : m_reply.body.size();
        std::string piece;
        for (std::uint64_t offset = 0; offset < total;) {
            if (offset > 0 && m_reply.pause.count() > 0 && !rest(client))
                return false;
            const std::uint64_t n = std::min(piece_size, total - offset);
            piece.clear();
            if (m_reply.framing == BodyFraming::chunked) {
                char size_line[24];
                std::snprintf(size_line, sizeof size_line, "%llx\r\n", static_cast<unsigned long long>(n));
                piece += size_line;
            }
            if (!m_reply.body.empty())
                piece += m_reply.body.substr(offset, n);
            else
                for (std::uint64_t i = 0; i < n; ++i)
                    piece += body_byte(offset + i);
            if (m_reply.framing == BodyFraming::chunked)
                piece += "\r\n";
            if (!send_all(client, piece))
                return false;
            offset += n;
            m_body_sent += n;
        }
        if (m_reply.framing == BodyFraming::chunked)
            return send_all(client, "0\r\n\r\n");
        return true;
    }

    // One connection; true when it ended because the client hung up.
    bool answer(int client)
    {
        std::string request;
        char chunk[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            if (!wait_readable(client))
                return false;
            ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
            if (n <= 0)
                return n == 0;
            request.append(chunk, static_cast<std::size_t>(n));
        }
        {
            std::lock_guard lock(m_mutex);
            m_request = request;
        }
        if (!m_reply.endless_text.empty()) {
            if (!send_all(client, m_reply.opening))
                return !stopping();
            while (send_all(client, m_reply.endless_text) && rest(client)) {}
            return !stopping();
        }
        std::string head = "HTTP/1.1 " + std::string(m_reply.status) + "\r\nContent-Type: image/gif\r\n";
        switch (m_reply.framing) {
        case BodyFraming::content_length:
            head += "Content-Length: " + std::to_string(m_reply.announced) + "\r\n";
            break;
        case BodyFraming::chunked: head += "Transfer-Encoding: " + std::string(m_reply.coding) + "\r\n"; break;
        case BodyFraming::until_close: head += "Connection: close\r\n"; break;
        }
        head += std::string(m_reply.headers) + "\r\n";
        if (!send_all(client, head) || !send_body(client))
            return !stopping();
        if (m_reply.framing == BodyFraming::until_close || m_reply.after == AfterBody::close)
            return false; // closing is how this body ends, or what was asked
        // Hold until the client hangs up: whatever it still sends is dropped.
        while (wait_readable(client)) {
            ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
            if (n <= 0)
                return true;
        }
        return false;
    }

    void serve()
    {
        for (;;) {
            int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping) {
                    ::close(client);
                    return;
                }
                m_client = client;
            }
            const bool hung_up = answer(client);
            std::lock_guard lock(m_mutex);
            m_client = -1;
            ::close(client);
            if (hung_up) {
                ++m_hangups;
                m_hangup.notify_all();
            }
        }
    }

    const RawReply m_reply;
    int m_socket = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_hangup;
    bool m_stopping = false;
    int m_client = -1;
    int m_hangups = 0;
    std::string m_request;
    std::atomic<std::uint64_t> m_body_sent{0};
    std::thread m_thread;
};

} // namespace test
