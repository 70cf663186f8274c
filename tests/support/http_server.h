// A real HTTP server on 127.0.0.1 for tests that fetch over the network.
// Set routes on server() first, then ask for url(): the first url()/port()
// call starts listening on a thread (routes must not change while it runs).
// The destructor stops the server and joins the thread.
#pragma once

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace test {

class HttpServer {
public:
    HttpServer()
    {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            throw std::runtime_error("test HTTP server: no free port on 127.0.0.1");
    }
    ~HttpServer()
    {
        // A bound server that never listened keeps its socket open: listen,
        // then stop, so it is closed either way.
        try {
            start();
        } catch (...) {
        }
        stop();
    }
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Routes: server().Get("/path", handler) before start().
    httplib::Server& server() { return m_server; }

    // Starts listening (once) and waits until the server accepts.
    void start()
    {
        if (m_thread.joinable())
            return;
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // 0.11.4 has no wait_until_ready(): poll.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_server.is_running()) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("test HTTP server did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void stop()
    {
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }

    int port()
    {
        start();
        return m_port;
    }
    // "http://127.0.0.1:PORT" + path (path starts with '/').
    std::string url(std::string_view path = "/")
    {
        start();
        return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

// A port on 127.0.0.1 where a connection is refused. The port stays bound
// (without listening) while this lives, so a server of a test running in
// parallel cannot be given it and answer in its place.
class RefusedPort {
public:
    RefusedPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("test: cannot bind a port on 127.0.0.1");
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~RefusedPort() { ::close(m_fd); }
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;

    int port() const { return m_port; }
    std::string url(std::string_view path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace test
