#include "host/services/fetch_service.h"

#include "host/services/curl_library.h"
#include "host/services/fetch_address.h"
#include "host/services/fetch_requests.h"

#include "platform/result.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace host {

namespace detail {

using Source = FetchSource;

// Unmapping a body tears down its page table: tens of milliseconds for a
// gigabyte, on whichever thread lets go of it last, often the frame that
// wrote it out. A large one is unmapped on a thread of its own instead; the
// address space comes back a moment later, the frame goes on at once.
constexpr std::size_t unmap_behind_from = std::size_t{64} << 20;

void unmap(void* data, std::size_t size)
{
    if (size >= unmap_behind_from) {
        try {
            std::thread([data, size] { ::munmap(data, size); }).detach();
            return;
        } catch (const std::system_error&) {
            // No thread to be had: here, then.
        }
    }
    ::munmap(data, size);
}

// The bytes of one body in a mapping of their own: an asset file mapped
// read-only, or anonymous memory a web body is written into. A body whose
// length is announced is mapped once at that length. One of unknown length
// grows by mremap, which moves page-table entries, not bytes: what arrived is
// never copied to make room, and the room beyond it is never touched, so it
// costs address space only.
class MappedBody {
public:
    MappedBody() = default;
    ~MappedBody() { reset(); }
    MappedBody(const MappedBody&) = delete;
    MappedBody& operator=(const MappedBody&) = delete;

    // The whole of a regular file, mapped but not yet read in: fault_in()
    // reads it in, or a copy from it that meets a page not read yet. An
    // error says the errno's text.
    //
    // No sequential hints (MADV_SEQUENTIAL, POSIX_FADV_SEQUENTIAL): measured
    // with export_bench, they made no export faster, and the larger read-ahead
    // made the slowest cold ones slower.
    platform::Status map_file(int fd, std::size_t size)
    {
        reset();
        if (size == 0)
            return {};
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map == MAP_FAILED)
            return errno_error();
        m_data = map;
        m_size = m_capacity = size;
        return {};
    }

    // Reads the mapped file's bytes in [from, until) in and enters them in
    // the page table, so a copy from there meets no page fault. Returns how
    // far it got: `until`, or `from` when the pages cannot be read (a copy
    // from them then fails the same way) or the kernel is older than Linux
    // 5.14 (a copy then faults them in itself).
    std::size_t fault_in(std::size_t from, std::size_t until)
    {
        until = std::min(until, m_size);
        if (from >= until)
            return from;
        auto* start = static_cast<std::byte*>(m_data) + from;
        return ::madvise(start, until - from, MADV_POPULATE_READ) == 0 ? until : from;
    }

    // Room for `capacity` bytes, before the first append.
    platform::Status reserve(std::size_t capacity) { return grow_to(capacity); }

    // Adds bytes at the end. The room doubles as needed but never beyond
    // `most` (rounded up to a page), the largest the body may become.
    platform::Status append(const std::byte* bytes, std::size_t count, std::size_t most)
    {
        if (count == 0)
            return {};
        if (count > m_capacity - m_size) {
            constexpr std::size_t first_room = 64 * 1024;
            std::size_t room = std::max({m_size + count, m_capacity * 2, first_room});
            room = std::max(std::min(room, round_to_pages(most)), m_size + count);
            ADDON_TRY(grow_to(room));
        }
        std::memcpy(static_cast<std::byte*>(m_data) + m_size, bytes, count);
        m_size += count;
        return {};
    }

    std::span<const std::byte> bytes() const { return {static_cast<const std::byte*>(m_data), m_size}; }

    void reset()
    {
        if (m_data)
            unmap(m_data, m_capacity);
        m_data = nullptr;
        m_size = m_capacity = 0;
    }

private:
    static std::size_t round_to_pages(std::size_t bytes)
    {
        static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        return bytes > SIZE_MAX - page ? bytes : (bytes + page - 1) / page * page;
    }

    static platform::Error errno_error() { return platform::error(std::strerror(errno)); }

    platform::Status grow_to(std::size_t wanted)
    {
        const std::size_t room = round_to_pages(wanted);
        if (room <= m_capacity)
            return {};
        void* map = m_data ? ::mremap(m_data, m_capacity, room, MREMAP_MAYMOVE)
                           : ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED)
            return errno_error();
        m_data = map;
        m_capacity = room;
        return {};
    }

    void* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// One transfer. Shared by its request (main thread) and, while it runs, by a
// worker, so a request released mid-transfer never leaves the worker with
// freed memory; whoever lets go last frees it. The worker writes the result
// fields and then sets `finished` under the core's mutex; the main thread
// reads them only after deliver() saw `finished` (same mutex), so there is
// no race on them.
struct FetchState : FetchOutcome {
    Source source = Source::unsupported;
    std::chrono::milliseconds connect_timeout{30'000};
    std::uint64_t max_download = FetchOptions::default_max_download;
    std::chrono::seconds stall_limit = FetchOptions::default_stall_limit;
    std::chrono::milliseconds time_limit = FetchOptions::default_time_limit;
    std::atomic<bool> abandoned{false};

    // Guarded by FetchCore::mutex, as `finished` is.
    bool queued = false;

    // Worker only: how much of a mapped asset file is read in.
    std::size_t read_in = 0;

    MappedBody body;
};

// Its table is guarded by the mutex.
struct FetchCore : FetchTable<std::shared_ptr<FetchState>> {
    mutable std::mutex mutex;
    std::condition_variable wake;
    mutable std::condition_variable idle;
    std::deque<std::shared_ptr<FetchState>> queue;
    std::size_t running = 0;
    bool stopping = false;
    // Started with the first transfer, under the mutex, and joined by the
    // service: a run that fetches nothing starts no thread.
    std::size_t worker_count = 0;
    std::vector<std::thread> workers;
};

} // namespace detail

namespace {

using detail::FetchCore;
using detail::FetchState;
using detail::Source;

std::once_flag g_curl_once;

std::string cannot_hold(std::string_view size, const std::string& cause)
{
    return "cannot hold the body of " + std::string(size) + " bytes: " + cause;
}

// How much of an asset file is read in before its fetch completes, and then
// in each step after it.
constexpr std::size_t file_head_start = 8u << 20;
constexpr std::size_t file_read_step = 8u << 20;

// Asset files are mapped, not read: the mapping needs no fresh heap buffer
// (whose page faults make read() three to five times slower than cp), and a
// write from it is as fast as cp. Only the head of the file is read in before
// the fetch completes; the worker reads in the rest step by step while the
// body is being written out (read_in_rest), so reading the file and writing
// the copy overlap as they do in cp (read in whole first, a 256 MB export
// from a file not in the page cache took 1.3 times as long as cp). A file
// truncated underneath a live mapping raises SIGBUS on access; the asset
// folder is read-only and shipped with the app, so that is accepted.
void read_file(FetchState& s)
{
    // O_NONBLOCK: opening a FIFO (or a device) must not wait for a writer;
    // it is then refused below as not a regular file.
    int fd = ::open(s.address.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        fail_connection(s, std::strerror(errno));
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int error = errno;
        ::close(fd);
        fail_connection(s, std::strerror(error));
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        fail_connection(s, S_ISDIR(st.st_mode) ? "Is a directory" : "not a regular file");
        return;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > s.max_download) {
        ::close(fd);
        fail_connection(s, too_large("the file of ", size, s.max_download));
        return;
    }
    auto mapped = s.body.map_file(fd, static_cast<std::size_t>(size));
    ::close(fd);
    if (!mapped) {
        fail_connection(s, "cannot map the file: " + mapped.error());
        return;
    }
    s.read_in = s.body.fault_in(0, file_head_start);
}

// The rest of an asset file, read in after its fetch completed, while the
// body is being written out: see read_file. A copy that overtakes it reads
// the pages in itself. Stops early when the request lets go of the body or
// the service stops.
void read_in_rest(FetchState& s, const FetchCore& core)
{
    const std::size_t size = s.body.bytes().size();
    while (s.read_in < size && !s.abandoned.load(std::memory_order_relaxed)) {
        {
            std::lock_guard lock(core.mutex);
            if (core.stopping)
                return;
        }
        const std::size_t until = s.read_in + std::min(file_read_step, size - s.read_in);
        if (s.body.fault_in(s.read_in, until) != until)
            return;
        s.read_in = until;
    }
}

struct CurlTransfer {
    FetchState* state;
    CURL* curl;
    // Why a callback stopped the transfer; it becomes the error text.
    std::string refusal;
    // The first piece of the body has come (and its room was made).
    bool body_started = false;
    // The final answer's status when it is not a 200: the transfer was
    // stopped at its first byte of body, which is not kept.
    long refused_status = 0;
    // When the whole transfer must be done; past it the progress callback
    // stops it.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

// The length the server announced, -1 when it said none.
curl_off_t announced_length(CURL* curl)
{
    curl_off_t length = -1;
    if (curl::get_off(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, length) != CURLE_OK)
        return -1;
    return length;
}

// Whether the announced length is within the limit.
platform::Status vet_announced(const CurlTransfer& t)
{
    const curl_off_t length = announced_length(t.curl);
    if (length < 0 || static_cast<std::uint64_t>(length) <= t.state->max_download)
        return {};
    return platform::error(too_large("the body of ", static_cast<std::uint64_t>(length), t.state->max_download));
}

// Stops the transfer (libcurl takes a short count so) and keeps the reason.
size_t refuse(CurlTransfer& t, std::string why)
{
    t.refusal = std::move(why);
    return 0;
}

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Of a Transfer-Encoding header line, the first coding other than chunked;
// empty when the line is another header or names chunked alone. libcurl
// would undo any coding it knows (gzip, deflate) on its own, and the size
// limit then counts what it inflated: a few megabytes on the wire could
// become gigabytes in memory before the limit is reached. Only chunked,
// which frames the body without changing it, is taken.
std::string_view unaccepted_coding(std::string_view line)
{
    constexpr std::string_view name = "transfer-encoding:";
    if (line.size() < name.size() || !equal_ignoring_case(line.substr(0, name.size()), name))
        return {};
    std::string_view rest = line.substr(name.size());
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::string_view coding = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        coding = coding.substr(0, coding.find(';'));
        const std::size_t first = coding.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos)
            continue;
        coding = coding.substr(first, coding.find_last_not_of(" \t\r\n") - first + 1);
        if (!equal_ignoring_case(coding, "chunked"))
            return coding;
    }
    return {};
}

// The callbacks return a count libcurl does not expect to stop a transfer;
// nothing may be thrown through libcurl, so each catches everything.
size_t on_header(char* data, size_t size, size_t count, void* user)
{
    const size_t n = size * count;
    try {
        if (const auto coding = unaccepted_coding({data, n}); !coding.empty())
            return refuse(*static_cast<CurlTransfer*>(user),
                          "the transfer coding " + std::string(coding) + " is not accepted (only chunked)");
        // Only at the blank line that ends the headers does libcurl know the
        // announced length: a body too large is refused then, before any of
        // it arrives or room is made for it.
        const bool end_of_headers = (n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n');
        if (!end_of_headers)
            return n;
        auto& t = *static_cast<CurlTransfer*>(user);
        long status = 0;
        curl::get_long(t.curl, CURLINFO_RESPONSE_CODE, status);
        // Interim answers and redirects do not carry the body that is kept;
        // a redirect that is not followed is caught when its body starts,
        // or when the transfer ends without one.
        if (status < 200 || (status >= 300 && status < 400))
            return n;
        if (auto announced = vet_announced(t); !announced)
            return refuse(t, announced.error());
        return n;
    } catch (...) {
        return 0;
    }
}

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<CurlTransfer*>(user);
    if (t.state->abandoned.load(std::memory_order_relaxed))
        return 0;
    const size_t n = size * count;
    try {
        FetchState& s = *t.state;
        if (!t.body_started) {
            t.body_started = true;
            // Only a whole answer is kept: a 206 is a piece of the body, a
            // 204 or an unfollowed redirect none of it.
            long status = 0;
            curl::get_long(t.curl, CURLINFO_RESPONSE_CODE, status);
            if (status != 200) {
                t.refused_status = status;
                return 0;
            }
            if (auto announced = vet_announced(t); !announced)
                return refuse(t, announced.error());
            // One buffer of the right size when the server says how long
            // the body is; otherwise it grows as it comes.
            const curl_off_t length = announced_length(t.curl);
            if (length > 0) {
                if (auto room = s.body.reserve(static_cast<std::size_t>(length)); !room)
                    return refuse(t, cannot_hold(std::to_string(length), room.error()));
            }
        }
        const std::size_t held = s.body.bytes().size();
        if (n > s.max_download - held)
            return refuse(t, too_large("the body of more than ", s.max_download, s.max_download));
        if (auto appended =
                s.body.append(reinterpret_cast<const std::byte*>(data), n, static_cast<std::size_t>(s.max_download));
            !appended)
            return refuse(t, cannot_hold("more than " + std::to_string(held), appended.error()));
        return n;
    } catch (...) {
        return 0;
    }
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& t = *static_cast<CurlTransfer*>(user);
    // Non-zero aborts: a released request stops its transfer within about a
    // second even when the server sends nothing.
    if (t.state->abandoned.load(std::memory_order_relaxed))
        return 1;
    // The time limit is kept here rather than by libcurl's own timeout,
    // which gives the same error code as the stall limit: a stop here says
    // which of the two it was.
    if (std::chrono::steady_clock::now() >= t.deadline) {
        try {
            t.refusal = not_done_within(t.state->time_limit);
        } catch (...) {
            t.refusal.clear();
        }
        return 1;
    }
    return 0;
}

void read_web(FetchState& s)
{
    CURL* curl = curl::easy_init();
    CURLU* url = curl::url();
    if (!curl || !url) {
        curl::easy_cleanup(curl);
        curl::url_cleanup(url);
        fail_connection(s, "cannot start a transfer");
        return;
    }
    // The address is used unchanged; blanks are allowed rather than refused.
    CURLUcode urc = curl::url_set(url, CURLUPART_URL, s.address.c_str(), CURLU_ALLOW_SPACE);
    if (urc != CURLUE_OK) {
        curl::easy_cleanup(curl);
        curl::url_cleanup(url);
        fail_connection(s, std::string("malformed address (") + curl::url_strerror(urc) + ")");
        return;
    }
    CurlTransfer transfer{&s, curl, {}, false, 0};
    char error_buffer[CURL_ERROR_SIZE] = {};
    curl::set_pointer(curl, CURLOPT_CURLU, url);
    curl::set_long(curl, CURLOPT_NOSIGNAL, 1L);
    curl::set_pointer(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl::set_pointer(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl::set_long(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl::set_long(curl, CURLOPT_MAXREDIRS, 10L);
    curl::set_long(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connect_timeout.count()));
    curl::set_long(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(FetchOptions::stall_speed));
    curl::set_long(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(s.stall_limit.count()));
    // Only a backstop: the progress callback, called at least about once a
    // second, keeps the limit itself.
    curl::set_long(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(s.time_limit.count()) + 2000L);
    // A proxy's answer to CONNECT is not the server's: kept from on_header,
    // which judges the status of each answer it sees.
    curl::set_long(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl::set_pointer(curl, CURLOPT_USERAGENT, "addon-catalogue");
    curl::set_callback(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl::set_pointer(curl, CURLOPT_HEADERDATA, &transfer);
    curl::set_callback(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl::set_pointer(curl, CURLOPT_WRITEDATA, &transfer);
    curl::set_long(curl, CURLOPT_NOPROGRESS, 0L);
    curl::set_callback(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl::set_pointer(curl, CURLOPT_XFERINFODATA, &transfer);
    curl::set_pointer(curl, CURLOPT_ERRORBUFFER, error_buffer);

    const auto started = std::chrono::steady_clock::now();
    transfer.deadline = started + s.time_limit;
    CURLcode rc = curl::easy_perform(curl);
    const auto took = std::chrono::steady_clock::now() - started;
    long status = 0;
    curl::get_long(curl, CURLINFO_RESPONSE_CODE, status);
    // Set once the connection is made and the request about to go out: a
    // timeout after it is the stall or the time limit, one before it the
    // connect timeout, which keeps libcurl's words.
    curl_off_t pretransfer_us = 0;
    curl::get_off(curl, CURLINFO_PRETRANSFER_TIME_T, pretransfer_us);
    curl::easy_cleanup(curl);
    curl::url_cleanup(url);

    if (s.abandoned.load())
        return;
    if (transfer.refused_status != 0) {
        rc = CURLE_OK;
        status = transfer.refused_status;
    }
    if (rc != CURLE_OK) {
        s.body.reset();
        if (!transfer.refusal.empty())
            fail_connection(s, transfer.refusal);
        else if (rc == CURLE_OPERATION_TIMEDOUT && took >= s.time_limit)
            fail_connection(s, not_done_within(s.time_limit));
        else if (rc == CURLE_OPERATION_TIMEDOUT && pretransfer_us > 0)
            fail_connection(s, "the answer stalled: under " + std::to_string(FetchOptions::stall_speed) +
                                   " bytes a second for " + duration_text(s.stall_limit));
        else
            fail_connection(s, error_buffer[0] ? std::string(error_buffer) : std::string(curl::easy_strerror(rc)));
        return;
    }
    // Anything but a final 200, after the redirects followed, is no download.
    if (status != 200) {
        s.body.reset();
        fail_http(s, status);
    }
}

void run_transfer(FetchState& s)
{
    switch (s.source) {
    case Source::file: read_file(s); break;
    case Source::web: read_web(s); break;
    case Source::unsupported:
        fail_connection(s, "not an address in the asset folder nor an http or https address");
        break;
    }
}

// Nothing leaves a worker thread: an exception there would end the process.
// Whatever a transfer throws (memory running out, above all) fails that
// fetch alone, as an error of its own.
void run_contained(FetchState& s) noexcept
{
    auto fail = [&s](const char* cause) noexcept {
        s.body.reset();
        try {
            fail_connection(s, cause);
        } catch (...) {
            // Not even the text fits: the flag alone still fails the fetch.
            s.connection_error = true;
        }
    };
    try {
        run_transfer(s);
    } catch (const std::exception& e) {
        fail(e.what());
    } catch (...) {
        fail("unknown error");
    }
}

void worker_loop(std::shared_ptr<FetchCore> core)
{
    std::unique_lock lock(core->mutex);
    for (;;) {
        core->wake.wait(lock, [&] { return core->stopping || !core->queue.empty(); });
        if (core->stopping)
            return;
        auto state = std::move(core->queue.front());
        core->queue.pop_front();
        state->queued = false;
        ++core->running;
        lock.unlock();
        if (!state->abandoned.load())
            run_contained(*state);
        lock.lock();
        state->finished = true;
        --core->running;
        // The transfer is over: reading in the rest of a file is not part
        // of it, and nobody waits for that.
        core->idle.notify_all();
        lock.unlock();
        if (state->source == Source::file && !state->connection_error)
            read_in_rest(*state, *core);
        // Last reference may be this one (released mid-transfer): free it
        // outside the lock.
        state.reset();
        lock.lock();
        core->idle.notify_all();
    }
}

class FetchRequestImpl final : public detail::FetchRequestBase<FetchCore, std::shared_ptr<FetchState>> {
public:
    using FetchRequestBase::FetchRequestBase;

    ~FetchRequestImpl() override
    {
        m_state->abandoned.store(true);
        std::lock_guard lock(m_core->mutex);
        if (m_state->queued) {
            std::erase(m_core->queue, m_state);
            m_state->queued = false;
        }
        m_core->note_released(m_state);
        m_core->idle.notify_all();
    }

    void start() override
    {
        if (m_started)
            return;
        m_started = true;
        std::lock_guard lock(m_core->mutex);
        m_core->note_started(m_state);
        if (m_core->stopping)
            return; // never completes: the service is gone
        if (!start_workers()) {
            m_state->finished = true;
            return;
        }
        m_state->queued = true;
        m_core->queue.push_back(m_state);
        m_core->wake.notify_one();
    }

    std::span<const std::byte> body() const override
    {
        return m_state->visible ? m_state->body.bytes() : std::span<const std::byte>{};
    }

private:
    // Under the core's mutex. The workers of a service start together with
    // its first transfer; a system out of threads fails this transfer (the
    // next one tries again) rather than the app, and runs with the workers
    // it got.
    bool start_workers()
    {
        auto& workers = m_core->workers;
        if (!workers.empty())
            return true;
        try {
            while (workers.size() < m_core->worker_count)
                workers.emplace_back(worker_loop, m_core);
        } catch (const std::system_error& e) {
            if (workers.empty()) {
                fail_connection(*m_state, std::string("cannot start a transfer thread: ") + e.what());
                return false;
            }
        }
        return true;
    }
};

} // namespace

FetchService::FetchService(FetchOptions options) : m_options(std::move(options)), m_core(std::make_shared<FetchCore>())
{
    m_core->worker_count = std::clamp<std::size_t>(m_options.workers, 1, 16);
}

FetchService::~FetchService()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(m_core->mutex);
        workers = std::move(m_core->workers);
        m_core->stopping = true;
        for (auto& state : m_core->pending)
            state->abandoned.store(true);
        for (auto& state : m_core->queue)
            state->queued = false;
        m_core->queue.clear();
    }
    m_core->wake.notify_all();
    for (auto& worker : workers)
        worker.join();
}

platform::FetchHandle FetchService::create_get(std::string address)
{
    auto state = std::make_shared<FetchState>();
    const std::string& assets = m_options.asset_folder;
    state->source = classify_address(address, assets);
    // Once per process, on the first web address rather than at start: a
    // run that fetches none never sets up TLS. Here on the main thread,
    // before the request reaches a worker, so before any other curl call.
    if (state->source == Source::web)
        std::call_once(g_curl_once, [] { curl::global_init(); });
    state->address = std::move(address);
    state->connect_timeout = m_options.connect_timeout;
    state->max_download = m_options.max_download;
    state->stall_limit = m_options.stall_limit;
    state->time_limit = m_options.time_limit;
    {
        std::lock_guard lock(m_core->mutex);
        m_core->note_created();
    }
    return platform::FetchHandle(std::make_unique<FetchRequestImpl>(m_core, std::move(state)));
}

void FetchService::deliver(std::int64_t)
{
    std::lock_guard lock(m_core->mutex);
    m_core->deliver();
}

FetchCounters FetchService::counters() const
{
    std::lock_guard lock(m_core->mutex);
    return m_core->counters;
}

std::size_t FetchService::in_flight() const
{
    std::lock_guard lock(m_core->mutex);
    return m_core->pending.size();
}

bool FetchService::wait_idle(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_core->mutex);
    return m_core->idle.wait_for(lock, timeout, [&] { return m_core->queue.empty() && m_core->running == 0; });
}

} // namespace host
