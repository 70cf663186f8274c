// Fetch by address: the asset folder joined with a name (read as a file) or a
// web address. The transfer runs in the background; its completion becomes
// visible at a frame boundary.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace platform {

class FetchRequest {
public:
    virtual ~FetchRequest() = default;
    virtual const std::string& address() const = 0;
    virtual void start() = 0;
    // Completed and seen at a frame boundary.
    virtual bool is_done() const = 0;
    virtual bool connection_error() const = 0;
    virtual bool http_error() const = 0;
    // Names the address and the cause; empty on success.
    virtual const std::string& error_text() const = 0;
    // The whole body, valid while the request lives.
    virtual std::span<const std::byte> body() const = 0;
};

// Owner of one fetch. Releasing it (explicitly, or when the owner goes away,
// for instance with a cancelled routine) abandons a transfer still in flight.
class FetchHandle {
public:
    FetchHandle() = default;
    explicit FetchHandle(std::unique_ptr<FetchRequest> request) : m_request(std::move(request)) {}

    FetchRequest& operator*() const { return *m_request; }
    FetchRequest* operator->() const { return m_request.get(); }
    explicit operator bool() const { return static_cast<bool>(m_request); }

    // Releases the fetch; a second release does nothing.
    void release() { m_request.reset(); }

private:
    std::unique_ptr<FetchRequest> m_request;
};

class Fetcher {
public:
    virtual ~Fetcher() = default;
    // A GET fetch, created but not started. The address is used unchanged.
    virtual FetchHandle create_get(std::string address) = 0;
};

} // namespace platform
