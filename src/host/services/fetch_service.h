// Fetch for the app: an address inside the asset folder is read as a file,
// `http`/`https` addresses go through libcurl. Transfers run on worker
// threads; a finished transfer becomes visible (is_done) only when the frame
// loop calls deliver(), so routines observe completion at a frame boundary.
// A body over the download limit fails its fetch and is never held; a web
// fetch that stalls or runs past its time limit fails and is let go.
// The browser build has its own implementation (web/browser_fetch.cpp); the
// two share their request table and reading side (fetch_requests.h).
#pragma once

#include "host/common/frame_source.h"
#include "platform/fetch.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace host {

struct FetchCounters {
    std::size_t created = 0;
    std::size_t released = 0;
    std::size_t live = 0;
    std::size_t started = 0;
    // Finished transfers made visible by deliver().
    std::size_t delivered = 0;
    // Transfers whose request was released before it finished.
    std::size_t abandoned = 0;
};

struct FetchOptions {
    // The asset folder: addresses starting with it (then '/') are read as files.
    std::string asset_folder;
    std::chrono::milliseconds connect_timeout{30'000};
    // Transfers that may run at the same time; more wait in a queue. The
    // worker threads start with the first transfer started.
    std::size_t workers = 4;
    // The largest body a fetch takes, announced or received, web or asset
    // file; a larger one fails that fetch instead of exhausting memory.
    std::uint64_t max_download = default_max_download;
    // A web fetch fails once fewer than stall_speed bytes a second of its
    // body have come for this long (waiting for the answer counts, and so
    // do headers or interim answers that never end), and when it is not
    // done within time_limit. Both are real time, whatever clock the frames
    // run on: the server is real.
    std::chrono::seconds stall_limit = default_stall_limit;
    std::chrono::milliseconds time_limit = default_time_limit;

    static constexpr std::uint64_t default_max_download = std::uint64_t{1} << 30;
    static constexpr std::uint64_t stall_speed = 1024;
    static constexpr std::chrono::seconds default_stall_limit{30};
    static constexpr std::chrono::seconds default_time_limit{600};
};

namespace detail {
struct FetchCore;
}

class FetchService final : public platform::Fetcher, public FrameSource {
public:
    explicit FetchService(FetchOptions options);
    // Abandons transfers still running and joins the workers. Requests may
    // outlive the service: they then never complete, and releasing them is
    // still safe.
    ~FetchService() override;
    FetchService(const FetchService&) = delete;
    FetchService& operator=(const FetchService&) = delete;

    platform::FetchHandle create_get(std::string address) override;
    // Marks transfers finished since the last call as done.
    void deliver(std::int64_t now_us) override;
    // A transfer's end cannot be foreseen: every frame while one runs.
    FrameNeed next_need() const override { return in_flight() > 0 ? FrameNeed::each_frame() : FrameNeed::none(); }

    FetchCounters counters() const;
    // Transfers started and not yet delivered or abandoned.
    std::size_t in_flight() const;
    // Blocks until no transfer is queued or running, or the timeout passes
    // (tests: then one deliver() makes every started fetch done). True when idle.
    bool wait_idle(std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

    // Addresses under this folder are read as files (main thread, between fetches).
    void set_asset_folder(std::string folder) { m_options.asset_folder = std::move(folder); }
    // Fetches created from now on take bodies of at most this many bytes.
    void set_max_download(std::uint64_t bytes) { m_options.max_download = bytes; }
    // Web fetches created from now on stall out and time out so (the
    // browser has no low-speed limit: it keeps that for the options alone).
    void set_stall_limit(std::chrono::seconds limit) { m_options.stall_limit = limit; }
    void set_time_limit(std::chrono::milliseconds limit) { m_options.time_limit = limit; }
    const FetchOptions& options() const { return m_options; }

private:
    FetchOptions m_options;
    std::shared_ptr<detail::FetchCore> m_core;
};

} // namespace host
