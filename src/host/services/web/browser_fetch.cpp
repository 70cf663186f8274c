// FetchService in the browser: an address in the asset folder is fetched
// from the page's own origin (the asset folder is a folder of the site), web
// addresses as they are, both through emscripten_fetch. The browser runs the
// transfer; its callbacks come on the main thread between frames and only
// mark the fetch finished, so completion is still seen at a frame boundary,
// in deliver(). The texts are those of the desktop's fetch, so a missing
// asset logs the same line on both.
#include "host/services/fetch_address.h"
#include "host/services/fetch_requests.h"
#include "host/services/fetch_service.h"
#include "platform/log.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace host {

namespace detail {

using Source = FetchSource;

struct FetchState : FetchOutcome {
    // What the browser is asked for: the address, or the asset's path
    // relative to the page with each segment percent-encoded.
    std::string url;
    Source source = Source::unsupported;
    std::uint64_t max_download = FetchOptions::default_max_download;
    std::chrono::milliseconds time_limit = FetchOptions::default_time_limit;
    // When the request went out (emscripten_get_now), to tell a time-out
    // from other failures the browser does not name.
    double started_ms = 0;

    emscripten_fetch_t* fetch = nullptr;
    // What the browser's callbacks carry instead of a pointer to this state
    // (see live_fetches).
    std::uint32_t ticket = 0;
};

// Everything runs on the page's one thread: nothing is locked.
struct FetchCore : FetchTable<FetchState*> {};

} // namespace detail

namespace {

using detail::FetchCore;
using detail::FetchState;
using detail::Source;

// emscripten_fetch_close() frees a fetch still in flight without stopping
// its request, whose handlers would then write into the freed memory when it
// ends. The request is aborted first: that ends it at once (its ready state
// becomes done), and closing it afterwards is safe. Fetch.xhrs is the fetch
// library's own table, as Emscripten 3.1.6 has it (web/toolchain.cmake
// refuses another version too).
#if __EMSCRIPTEN_major__ != 3 || __EMSCRIPTEN_minor__ != 1 || __EMSCRIPTEN_tiny__ != 6
#error "addon_abort_fetch reaches into Emscripten 3.1.6's fetch library: check it against this version"
#endif
// clang-format off
EM_JS(void, addon_abort_fetch, (unsigned id), {
    if (typeof Fetch !== 'undefined' && Fetch.xhrs && Fetch.xhrs[id - 1])
        Fetch.xhrs[id - 1].abort();
});
// clang-format on

// The browser's callbacks find their fetch's state by ticket, and a closed
// fetch leaves this table: should an answer still come for it, it finds no
// state and is dropped with one line, instead of writing into a state that
// is gone.
std::unordered_map<std::uint32_t, FetchState*>& live_fetches()
{
    static std::unordered_map<std::uint32_t, FetchState*> table;
    return table;
}

std::uint32_t next_ticket()
{
    static std::uint32_t last = 0;
    return ++last;
}

// The state a callback of the browser is for, or null when there is nothing
// left to tell it: its fetch was released, or has finished already.
FetchState* unfinished_state_of(emscripten_fetch_t* fetch)
{
    const auto ticket = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(fetch->userData));
    const auto it = live_fetches().find(ticket);
    if (it == live_fetches().end()) {
        platform::log_warning("the browser answered a fetch that was already released; the answer is dropped");
        return nullptr;
    }
    return it->second->finished ? nullptr : it->second;
}

void close_fetch(FetchState& s)
{
    if (!s.fetch)
        return;
    if (s.fetch->readyState != 4)
        addon_abort_fetch(s.fetch->id);
    emscripten_fetch_close(s.fetch);
    live_fetches().erase(s.ticket);
    s.fetch = nullptr;
}

// The cause a failed asset request is named by: what opening the file would
// have said on the desktop where there is such a word for it.
std::string asset_failure(unsigned status)
{
    switch (status) {
    case 0: return "the page's origin cannot be reached";
    case 403: return "Permission denied";
    case 404:
    case 410: return "No such file or directory";
    default: return "HTTP status " + std::to_string(status);
    }
}

void finish(FetchState& s) { s.finished = true; }

void on_success(emscripten_fetch_t* fetch)
{
    FetchState* state = unfinished_state_of(fetch);
    if (!state)
        return;
    FetchState& s = *state;
    // The browser calls every 2xx a success; only a whole 200 is a download
    // (a 206 is a piece of the body, a 204 none of it).
    if (fetch->status != 200) {
        if (s.source == Source::file)
            fail_connection(s, asset_failure(fetch->status));
        else
            fail_http(s, fetch->status);
    } else if (fetch->numBytes > s.max_download) {
        fail_connection(s, s.source == Source::file ? too_large("the file of ", fetch->numBytes, s.max_download)
                                                    : too_large("the body of ", fetch->numBytes, s.max_download));
    }
    finish(s);
}

void on_error(emscripten_fetch_t* fetch)
{
    FetchState* state = unfinished_state_of(fetch);
    if (!state)
        return;
    FetchState& s = *state;
    const unsigned status = fetch->status;
    const bool timed_out = s.source == Source::web && emscripten_get_now() - s.started_ms >= s.time_limit.count();
    if (s.source == Source::file)
        fail_connection(s, asset_failure(status));
    else if (timed_out)
        fail_connection(s, not_done_within(s.time_limit));
    else if (status >= 300 && status != 0xFFFF) {
        // An answer the browser did not follow (a 3xx without a Location,
        // a 304) is no download either.
        fail_http(s, static_cast<long>(status));
    } else {
        // The browser does not say why (no network, a refused connection or
        // a refusal by the other origin look the same to the page).
        fail_connection(s, "the browser could not fetch it (network error or refused by its origin)");
    }
    finish(s);
}

// A body over the limit is refused as soon as its length is announced, or
// once more than the limit has come, and the transfer stops there.
void on_progress(emscripten_fetch_t* fetch)
{
    FetchState* state = unfinished_state_of(fetch);
    if (!state)
        return;
    FetchState& s = *state;
    const std::uint64_t announced = fetch->totalBytes;
    const std::uint64_t arrived = fetch->dataOffset + fetch->numBytes;
    if (announced > s.max_download)
        fail_connection(s, too_large(s.source == Source::file ? "the file of " : "the body of ", announced,
                                     s.max_download));
    else if (arrived > s.max_download)
        fail_connection(s, too_large("the body of more than ", s.max_download, s.max_download));
    else
        return;
    finish(s);
    addon_abort_fetch(fetch->id);
}

// As encodeURIComponent does, segment by segment: the site's service worker
// names its cached files the same way, so a fetched asset is found there.
std::string encode_path(std::string_view path)
{
    static constexpr std::string_view kept = "-_.!~*'()";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || kept.find(c) != std::string_view::npos || c == '/') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0xF];
        }
    }
    return out;
}

class FetchRequestImpl final : public detail::FetchRequestBase<FetchCore, std::unique_ptr<FetchState>> {
public:
    using FetchRequestBase::FetchRequestBase;

    ~FetchRequestImpl() override
    {
        m_core->note_released(m_state.get());
        close_fetch(*m_state);
    }

    void start() override
    {
        if (m_started)
            return;
        m_started = true;
        m_core->note_started(m_state.get());
        FetchState& s = *m_state;
        if (s.source == Source::unsupported) {
            fail_connection(s, "not an address in the asset folder nor an http or https address");
            finish(s);
            return;
        }
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        // Straight to the network: without REPLACE the fetch library first
        // looks the address up in its IndexedDB cache, and a fetch released
        // during that look-up has no request yet to abort, so its request
        // would start later, on freed memory.
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
        s.ticket = next_ticket();
        // The ticket rides in the fetch's user data and is only ever read
        // back as a number (unfinished_state_of), never followed as a pointer.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        attr.userData = reinterpret_cast<void*>(static_cast<std::uintptr_t>(s.ticket));
        attr.onsuccess = on_success;
        attr.onerror = on_error;
        attr.onprogress = on_progress;
        // The browser has no low-speed limit to set: a stalled answer ends
        // at the time limit.
        if (s.source == Source::web)
            attr.timeoutMSecs = static_cast<unsigned long>(s.time_limit.count());
        s.started_ms = emscripten_get_now();
        live_fetches()[s.ticket] = &s;
        s.fetch = emscripten_fetch(&attr, s.url.c_str());
        if (!s.fetch) {
            live_fetches().erase(s.ticket);
            fail_connection(s, "cannot start a transfer");
            finish(s);
        }
    }

    // The buffer the browser's response was copied into, of exactly its size.
    std::span<const std::byte> body() const override
    {
        const FetchState& s = *m_state;
        if (!s.visible || s.connection_error || s.http_error || !s.fetch || !s.fetch->data)
            return {};
        return {reinterpret_cast<const std::byte*>(s.fetch->data), static_cast<std::size_t>(s.fetch->numBytes)};
    }
};

} // namespace

FetchService::FetchService(FetchOptions options) : m_options(std::move(options)), m_core(std::make_shared<FetchCore>())
{
}

// Requests still alive keep the core; each ends its own transfer when released.
FetchService::~FetchService() = default;

platform::FetchHandle FetchService::create_get(std::string address)
{
    auto state = std::make_unique<FetchState>();
    const std::string& assets = m_options.asset_folder;
    state->source = classify_address(address, assets);
    if (state->source == Source::web)
        state->url = address;
    else if (state->source == Source::file)
        state->url = encode_path(address);
    state->address = std::move(address);
    state->max_download = m_options.max_download;
    state->time_limit = m_options.time_limit;
    m_core->note_created();
    return platform::FetchHandle(std::make_unique<FetchRequestImpl>(m_core, std::move(state)));
}

void FetchService::deliver(std::int64_t) { m_core->deliver(); }

FetchCounters FetchService::counters() const { return m_core->counters; }

std::size_t FetchService::in_flight() const { return m_core->pending.size(); }

// Nothing can be waited for on the page's only thread: the browser finishes
// transfers between frames. Idle when none is under way.
bool FetchService::wait_idle(std::chrono::milliseconds) const
{
    return std::none_of(m_core->pending.begin(), m_core->pending.end(),
                        [](const FetchState* s) { return !s->finished; });
}

} // namespace host
