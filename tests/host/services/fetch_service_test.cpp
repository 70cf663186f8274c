/*
 * Exercises the fetch service against local HTTP servers and temporary asset folders, from a
 * fetch's creation to its release. A handle from create_get() is started, a worker carries out the
 * transfer, and deliver() makes the result visible through the handle; wait_idle() lets a test
 * stop between the last two. The tests cover outcomes and error texts, releases and shutdown at
 * awkward moments, the download limit under several ways of framing a body, and the number of
 * worker threads, read from /proc.
 */
#include "host/services/fetch_service.h"

#include "support/http_server.h"
#include "support/raw_http_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using host::FetchOptions;
using host::FetchService;
using test::BodyFraming;
using test::RawHttpServer;
using test::RawReply;

std::string body_text(const platform::FetchRequest& r)
{
    auto b = r.body();
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Starts the fetch, waits for the worker, then makes it visible as the frame
// loop would.
void complete(FetchService& service, platform::FetchHandle& handle)
{
    handle->start();
    // An ASSERT leaves this helper but not the calling test, which then goes on to its own checks.
    ASSERT_TRUE(service.wait_idle());
    service.deliver(0);
    ASSERT_TRUE(handle->is_done());
}

std::string big_body(std::size_t size)
{
    std::string s(size, '\0');
    // Multiplying by 131 alone repeats every 256 bytes, so a lost or swapped 4096-byte block would
    // go unseen. The slow i / 4093 term shifts the pattern: byte 0 is 0 but byte 4096 is 1.
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 131 + i / 4093) & 0xff);
    return s;
}

class FetchOverHttp : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& s = m_server.server();
        s.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        s.Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        s.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_big, "application/octet-stream");
        });
        s.Get("/with blank.gif",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("gif", "image/gif"); });
        s.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        s.Get("/no-content", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
        // Ten bytes of an announced 4096: taking this body as a success would pass a fragment off
        // as the whole file.
        s.Get("/partial", [](const httplib::Request&, httplib::Response& res) {
            res.status = 206;
            res.set_header("Content-Range", "bytes 0-9/4096");
            res.set_content("0123456789", "image/gif");
        });
        s.Get("/moved-to-partial",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/partial"); });
        // A redirect without a Location header leaves nothing to follow, so 302 stays the final
        // status.
        s.Get("/found-nowhere", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_content("<html>nowhere to go</html>", "text/html");
        });
    }

    // Members are destroyed from the last up: the service first, so no worker is left talking to
    // the server, then the server, whose /big handler reads m_big. The extra 7 bytes keep the size
    // off a round buffer boundary.
    std::string m_big = big_body(6 * 1024 * 1024 + 7);
    test::HttpServer m_server;
    FetchService m_fetch{FetchOptions{}};
};

struct HttpCase {
    const char* path;
    bool connection_error;
    bool http_error;
    // Null where the fetch fails; the body must then be empty, which is checked through the flags.
    const char* body;
    const char* error_part; // in the error text, besides the address
};

TEST_F(FetchOverHttp, ReportsEachOutcomeWithFlagsErrorTextAndBody)
{
    const HttpCase cases[] = {
        {"/ok", false, false, "hello", ""},
        {"/moved", false, false, "hello", ""},
        {"/missing", false, true, nullptr, "404"},
        {"/broken", false, true, nullptr, "500"},
        // Only a final 200 is a download: the rest keep nothing of their body.
        {"/no-content", false, true, nullptr, "HTTP status 204"},
        {"/partial", false, true, nullptr, "HTTP status 206"},
        {"/moved-to-partial", false, true, nullptr, "HTTP status 206"},
        {"/found-nowhere", false, true, nullptr, "HTTP status 302"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string address = m_server.url(c.path);
        auto handle = m_fetch.create_get(address);
        EXPECT_EQ(handle->address(), address);
        complete(m_fetch, handle);
        EXPECT_EQ(handle->connection_error(), c.connection_error);
        EXPECT_EQ(handle->http_error(), c.http_error);
        if (c.body) {
            EXPECT_EQ(body_text(*handle), c.body);
        }
        if (c.connection_error || c.http_error) {
            // The text must name the address asked for, even when a redirect led elsewhere, as
            // with /moved-to-partial.
            EXPECT_TRUE(handle->body().empty()) << body_text(*handle);
            EXPECT_NE(handle->error_text().find(address), std::string::npos) << handle->error_text();
            EXPECT_NE(handle->error_text().find(c.error_part), std::string::npos) << handle->error_text();
        } else {
            EXPECT_EQ(handle->error_text(), "");
        }
    }
}

TEST_F(FetchOverHttp, ARefusedConnectionIsAConnectionErrorNamingTheAddress)
{
    // No answer ever comes, so there is no status to report and http_error stays false.
    const test::RefusedPort refused;
    const std::string address = refused.url("/x");
    auto handle = m_fetch.create_get(address);
    complete(m_fetch, handle);
    EXPECT_TRUE(handle->connection_error());
    EXPECT_FALSE(handle->http_error());
    EXPECT_NE(handle->error_text().find(address), std::string::npos) << handle->error_text();
    EXPECT_TRUE(handle->body().empty());
}

TEST_F(FetchOverHttp, ABodyOfSeveralMegabytesArrivesWhole)
{
    auto handle = m_fetch.create_get(m_server.url("/big"));
    complete(m_fetch, handle);
    ASSERT_FALSE(handle->connection_error());
    auto body = handle->body();
    ASSERT_EQ(body.size(), m_big.size());
    EXPECT_EQ(std::memcmp(body.data(), m_big.data(), m_big.size()), 0);
}

TEST_F(FetchOverHttp, AWebAddressWithABlankIsFetchedUnchanged)
{
    // The caller passes the blank as it is, without escaping, and the server must still find the
    // route registered with that blank.
    auto handle = m_fetch.create_get(m_server.url("/with blank.gif"));
    complete(m_fetch, handle);
    EXPECT_FALSE(handle->connection_error()) << handle->error_text();
    EXPECT_EQ(body_text(*handle), "gif");
}

TEST_F(FetchOverHttp, CompletionIsSeenOnlyAtAFrameBoundary)
{
    auto handle = m_fetch.create_get(m_server.url("/ok"));
    EXPECT_FALSE(handle->is_done());
    handle->start();
    ASSERT_TRUE(m_fetch.wait_idle());
    // Finished on the worker, but not yet delivered.
    EXPECT_FALSE(handle->is_done());
    EXPECT_TRUE(handle->body().empty());
    // A transfer counts as in flight until it is delivered, not until the worker is done with it.
    EXPECT_EQ(m_fetch.in_flight(), 1u);
    m_fetch.deliver(0);
    EXPECT_TRUE(handle->is_done());
    EXPECT_EQ(body_text(*handle), "hello");
    EXPECT_EQ(m_fetch.in_flight(), 0u);
}

TEST_F(FetchOverHttp, ReleasingMidTransferAbandonsItCleanly)
{
    std::atomic<bool> entered{false};
    std::atomic<int> chunks{0};
    m_server.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        entered = true;
        res.set_chunked_content_provider("application/octet-stream", [&](std::size_t, httplib::DataSink& sink) {
            // About ten seconds at most; the client going away ends it sooner.
            if (++chunks > 500 || !sink.write("0123456789", 10)) {
                sink.done();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return true;
        });
    });
    auto handle = m_fetch.create_get(m_server.url("/slow"));
    handle->start();
    // Waits until data is flowing, so that the release below hits a running transfer and not one
    // still queued.
    while (!entered || chunks < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    handle.release();
    handle.release(); // a second release does nothing

    auto c = m_fetch.counters();
    EXPECT_EQ(c.created, 1u);
    EXPECT_EQ(c.released, 1u);
    EXPECT_EQ(c.live, 0u);
    EXPECT_EQ(c.abandoned, 1u);
    // The count drops with the release itself, though the worker may still be busy; the wait below
    // gives it up to five seconds to finish.
    EXPECT_EQ(m_fetch.in_flight(), 0u);
    // The worker lets go of the transfer instead of reading it to the end.
    EXPECT_TRUE(m_fetch.wait_idle(std::chrono::seconds(5)));
    // Staying under the 500 chunks at which the server ends by itself shows that the client broke
    // off. What was released has nothing left to deliver, so the delivered count stays 0.
    EXPECT_LT(chunks.load(), 500);
    m_fetch.deliver(0);
    EXPECT_EQ(m_fetch.counters().delivered, 0u);
}

class FetchOfAssets : public ::testing::Test {
protected:
    test::TempDir m_dir;
    // The first option is the asset folder and the last the number of workers. Declared after the
    // folder so that the service stops before its files are removed.
    FetchService m_fetch{FetchOptions{m_dir.str(), std::chrono::milliseconds(30'000), 2}};
};

TEST_F(FetchOfAssets, AnAssetNameWithBlanksIsReadAsAFile)
{
    // Blanks and brackets are taken literally: an asset address is a plain path below the folder,
    // not an escaped web address.
    test::write_file(m_dir / "Better Furniture (v2).mcaddon", "PK-archive");
    auto handle = m_fetch.create_get(m_dir.str() + "/Better Furniture (v2).mcaddon");
    complete(m_fetch, handle);
    EXPECT_FALSE(handle->connection_error()) << handle->error_text();
    EXPECT_FALSE(handle->http_error());
    EXPECT_EQ(body_text(*handle), "PK-archive");
}

TEST_F(FetchOfAssets, TheBodyIsOneBufferOfExactlyTheFileSize)
{
    const std::string content = big_body(3 * 1024 * 1024 + 5);
    test::write_file(m_dir / "big.mcpack", content);
    auto handle = m_fetch.create_get(m_dir / "big.mcpack");
    complete(m_fetch, handle);
    auto body = handle->body();
    ASSERT_EQ(body.size(), content.size());
    EXPECT_EQ(std::memcmp(body.data(), content.data(), content.size()), 0);
    // The same single buffer every time it is asked for: not a copy per call.
    EXPECT_EQ(handle->body().data(), body.data());
}

// What a test does once a large asset's fetch has completed, while the
// worker may still be reading in the rest of the file.
enum class AfterCompletion { read_the_body, release_it, stop_the_service };

TEST(FetchOfLargeAssets, TheWholeFileArrivesWhileTheRestIsStillBeingReadIn)
{
    // Several times what is read in before completion, and out of the page
    // cache, so that reading in the rest takes a while.
    const std::string content = big_body(40 * 1024 * 1024 + 3);
    const std::pair<const char*, AfterCompletion> cases[] = {
        {"the body is read at once", AfterCompletion::read_the_body},
        {"the request is released at once", AfterCompletion::release_it},
        {"the service stops at once, the body is read after", AfterCompletion::stop_the_service},
    };
    for (const auto& [name, after] : cases) {
        SCOPED_TRACE(name);
        test::TempDir dir;
        const std::string path = dir / "big.mcaddon";
        test::write_file(path, content);
        {
            // Unwritten pages cannot be dropped from the page cache, so fdatasync has to come
            // before POSIX_FADV_DONTNEED. Their results are not checked because the bytes expected
            // are the same if the file stays cached; the read is merely quicker.
            int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
        auto fetch = std::make_unique<FetchService>(FetchOptions{dir.str()});
        auto handle = fetch->create_get(path);
        complete(*fetch, handle);
        ASSERT_FALSE(handle->connection_error()) << handle->error_text();
        switch (after) {
        case AfterCompletion::read_the_body: break;
        case AfterCompletion::release_it: handle.release(); break;
        case AfterCompletion::stop_the_service: fetch.reset(); break;
        }
        // A released handle tests false and has no body to compare. After the service was stopped
        // the handle is still valid, and its body must be the whole file, not just the part read
        // in before completion.
        if (handle) {
            auto body = handle->body();
            ASSERT_EQ(body.size(), content.size());
            EXPECT_EQ(std::memcmp(body.data(), content.data(), content.size()), 0);
        }
        // Whatever is still being read in ends with the service.
        fetch.reset();
    }
}

TEST_F(FetchOfAssets, AnEmptyFileGivesAnEmptyBodyWithoutError)
{
    // No bytes is a valid result: an empty body has to be told from a failure by the flag.
    test::write_file(m_dir / "empty.png", "");
    auto handle = m_fetch.create_get(m_dir / "empty.png");
    complete(m_fetch, handle);
    EXPECT_FALSE(handle->connection_error());
    EXPECT_TRUE(handle->body().empty());
}

TEST_F(FetchOfAssets, AMissingAssetIsAConnectionErrorNamingThePathAndCause)
{
    const std::string path = m_dir / "no such (1).png";
    auto handle = m_fetch.create_get(path);
    complete(m_fetch, handle);
    EXPECT_TRUE(handle->connection_error());
    EXPECT_FALSE(handle->http_error());
    EXPECT_NE(handle->error_text().find(path), std::string::npos) << handle->error_text();
    // The system's own wording for a missing file has to reach the error text, next to the path.
    EXPECT_NE(handle->error_text().find("No such file"), std::string::npos) << handle->error_text();
}

TEST_F(FetchOfAssets, AnAddressOutsideTheAssetFolderAndTheWebIsRefused)
{
    test::write_file(m_dir / "x", "x");
    // The second address begins with the folder's path as text but is a sibling of it, so a check
    // for the bare prefix would let it through. The others are an absolute path elsewhere and a
    // scheme that is not HTTP.
    for (const std::string& address :
         {std::string("/etc/hostname"), m_dir.str() + "-other/x", std::string("ftp://h/x")}) {
        SCOPED_TRACE(address);
        auto handle = m_fetch.create_get(address);
        complete(m_fetch, handle);
        EXPECT_TRUE(handle->connection_error());
        EXPECT_NE(handle->error_text().find(address), std::string::npos);
    }
}

TEST_F(FetchOfAssets, CountersFollowEveryFetchToItsRelease)
{
    test::write_file(m_dir / "a", "a");
    {
        // This handle is released by its destructor at the end of the block, which brings released
        // from 1 to 2. Neither release counts as abandoned: one fetch was never started and the
        // other had been delivered.
        auto never_started = m_fetch.create_get(m_dir / "a");
        auto finished = m_fetch.create_get(m_dir / "a");
        complete(m_fetch, finished);
        auto c = m_fetch.counters();
        EXPECT_EQ(c.created, 2u);
        EXPECT_EQ(c.live, 2u);
        EXPECT_EQ(c.started, 1u);
        EXPECT_EQ(c.delivered, 1u);
        finished.release();
        EXPECT_EQ(m_fetch.counters().released, 1u);
    }
    auto c = m_fetch.counters();
    EXPECT_EQ(c.released, 2u);
    EXPECT_EQ(c.live, 0u);
    EXPECT_EQ(c.abandoned, 0u);
}

// Like complete(), with a bound that fails the test instead of hanging it
// when a transfer that should have been refused waits for a body.
void complete_soon(FetchService& service, platform::FetchHandle& handle)
{
    handle->start();
    ASSERT_TRUE(service.wait_idle(std::chrono::seconds(10))) << "the transfer did not end";
    service.deliver(0);
    ASSERT_TRUE(handle->is_done());
}

constexpr std::uint64_t small_limit = 1024 * 1024;
// Far above both the default limit of 1,073,741,824 bytes and what can be allocated, so the choice
// of limit decides which of the two stops the fetch.
constexpr std::uint64_t huge_length = 1'000'000'000'000'000;

struct LimitCase {
    const char* name;
    // The framing, the length announced and the number of bytes really sent. The cases give 0 as
    // the length where the framing announces none.
    RawReply reply;
    std::uint64_t limit;
    // The error text after "Cannot fetch ADDRESS: ".
    std::string cause;
};

TEST(FetchLimit, ABodyOverTheLimitOrBeyondMemoryFailsThatFetchAlone)
{
    const std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();
    // Without an announced length the fetch stops once the limit is passed and never learns the
    // full size, so the text says more than the limit. An announced length is reported exactly, as
    // in 1048577 bytes.
    const auto over = [](std::uint64_t limit) {
        return "the body of more than " + std::to_string(limit) + " bytes is too large (limit " +
               std::to_string(limit) + " bytes)";
    };
    const LimitCase cases[] = {
        {"a huge announced length, a few bytes sent",
         {BodyFraming::content_length, huge_length, 5},
         FetchOptions::default_max_download,
         "the body of 1000000000000000 bytes is too large (limit 1073741824 bytes)"},
        // Refused from the headers alone: no byte of the body ever comes.
        {"a huge announced length, nothing sent",
         {BodyFraming::content_length, huge_length, 0},
         FetchOptions::default_max_download,
         "the body of 1000000000000000 bytes is too large (limit 1073741824 bytes)"},
        {"one byte over the limit, announced",
         {BodyFraming::content_length, small_limit + 1, small_limit + 1},
         small_limit,
         "the body of 1048577 bytes is too large (limit 1048576 bytes)"},
        {"one byte over the limit, chunked",
         {BodyFraming::chunked, 0, small_limit + 1},
         small_limit,
         over(small_limit)},
        {"one byte over the limit, ended by closing",
         {BodyFraming::until_close, 0, small_limit + 1},
         small_limit,
         over(small_limit)},
        {"endless, chunked", {BodyFraming::chunked, 0, RawReply::endless}, small_limit, over(small_limit)},
        {"endless, ended by closing", {BodyFraming::until_close, 0, RawReply::endless}, small_limit, over(small_limit)},
        // No limit stops it: the room for it cannot be had.
        {"an announced length beyond memory",
         {BodyFraming::content_length, huge_length, 5},
         unlimited,
         "cannot hold the body of 1000000000000000 bytes: Cannot allocate memory"},
    };
    // One service runs all the cases, so a failed fetch that left it stuck or holding something
    // would show in the next one.
    FetchService fetch{FetchOptions{}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpServer server(c.reply);
        fetch.set_max_download(c.limit);
        auto handle = fetch.create_get(server.url("/big.gif"));
        complete_soon(fetch, handle);
        // Being too large counts as a connection error, and no part of the body is kept, however
        // much had arrived.
        EXPECT_TRUE(handle->connection_error());
        EXPECT_FALSE(handle->http_error());
        EXPECT_EQ(handle->error_text(), "Cannot fetch " + server.url("/big.gif") + ": " + c.cause);
        EXPECT_TRUE(handle->body().empty());
        // The client let go, so the server stopped sending or holding (a
        // finite body ended by closing has been let go by the server).
        if (c.reply.framing != BodyFraming::until_close || c.reply.sent == RawReply::endless) {
            EXPECT_TRUE(server.wait_for_hangup()) << "the server was never hung up on";
        }
        if (c.reply.sent == RawReply::endless) {
            // The server can send past the limit what socket buffers take in before the hang-up
            // reaches it, hence the wide margin: 64 MiB for a limit of 1 MiB.
            EXPECT_LT(server.body_bytes_sent(), 64 * c.limit) << "read on long after the limit";
        }
        handle.release();
        EXPECT_EQ(fetch.counters().live, 0u);
        EXPECT_EQ(fetch.in_flight(), 0u);
    }
}

TEST(FetchLimit, ABodyOfExactlyTheLimitArrivesWholeHoweverItIsFramed)
{
    // Several times the first room, so a body of unknown length grows a few times.
    const std::uint64_t limit = 3 * 1024 * 1024 + 5;
    const std::pair<const char*, BodyFraming> framings[] = {
        {"announced", BodyFraming::content_length},
        {"chunked", BodyFraming::chunked},
        {"ended by closing", BodyFraming::until_close},
    };
    FetchService fetch{FetchOptions{}};
    fetch.set_max_download(limit);
    for (const auto& [name, framing] : framings) {
        SCOPED_TRACE(name);
        // The limit is inclusive: a body of 3,145,733 bytes passes under a limit of the same
        // number.
        RawHttpServer server({framing, limit, limit});
        auto handle = fetch.create_get(server.url("/whole.gif"));
        complete_soon(fetch, handle);
        ASSERT_FALSE(handle->connection_error()) << handle->error_text();
        auto body = handle->body();
        ASSERT_EQ(body.size(), limit);
        // Counted and checked once, since an expectation per byte would mean over three million of
        // them for each framing.
        std::uint64_t wrong = 0;
        for (std::uint64_t i = 0; i < limit; ++i)
            wrong += static_cast<char>(body[i]) != RawHttpServer::body_byte(i);
        EXPECT_EQ(wrong, 0u) << "bytes lost or out of order";
    }
}

TEST(FetchLimit, AnAssetFileOverTheLimitIsRefusedUnread)
{
    test::TempDir dir;
    FetchService fetch{FetchOptions{dir.str()}};
    const std::uint64_t limit = 4096;
    fetch.set_max_download(limit);
    // The two sizes sit on either side of the boundary: 4096 bytes pass, 4097 do not. The error
    // gives the exact size, where a body of unknown length could only be called larger than the
    // limit.
    test::write_file(dir / "at.mcpack", std::string(limit, 'A'));
    test::write_file(dir / "over.mcpack", std::string(limit + 1, 'A'));

    auto at = fetch.create_get(dir / "at.mcpack");
    complete(fetch, at);
    EXPECT_FALSE(at->connection_error()) << at->error_text();
    EXPECT_EQ(at->body().size(), limit);

    const std::string over_path = dir / "over.mcpack";
    auto over = fetch.create_get(over_path);
    complete(fetch, over);
    EXPECT_TRUE(over->connection_error());
    EXPECT_EQ(over->error_text(),
              "Cannot fetch " + over_path + ": the file of 4097 bytes is too large (limit 4096 bytes)");
    EXPECT_TRUE(over->body().empty());
}

TEST(FetchService, AFetchThatOutlivesTheServiceCanStillBeReleased)
{
    test::TempDir dir;
    test::write_file(dir / "a", "a");
    // Declared outside the block so that it outlives the service. deliver() is never called, so
    // the started fetch stays undone, and releasing it must work with no service behind it.
    platform::FetchHandle handle;
    {
        FetchService fetch{FetchOptions{dir.str()}};
        handle = fetch.create_get(dir / "a");
        handle->start();
    }
    EXPECT_FALSE(handle->is_done());
    handle.release();
}

// Threads of this process now; a thread just joined may linger a moment.
std::size_t thread_count()
{
    // Linux lists each thread of the process as an entry in this directory.
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

bool threads_settle_at(std::size_t count)
{
    // Polls up to 200 times, 10 ms apart, so for about two seconds; the final count decides.
    // Joining can return before the thread's entry is gone from /proc.
    for (int i = 0; i < 200 && thread_count() != count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return thread_count() == count;
}

TEST(FetchWorkers, StartWithTheFirstTransferAsManyAsSetAndEndWithTheService)
{
    test::TempDir dir;
    test::write_file(dir / "a", "a");
    // The setting is kept within 1 to 16: 0 still gives one worker and 40 gives sixteen.
    const std::pair<std::size_t, std::size_t> cases[] = {{1, 1}, {3, 3}, {0, 1}, {40, 16}}; // set, started
    for (const auto& [set, started] : cases) {
        SCOPED_TRACE("workers " + std::to_string(set));
        const auto before = thread_count();
        {
            FetchService fetch{FetchOptions{dir.str(), std::chrono::milliseconds(30'000), set}};
            auto first = fetch.create_get(dir / "a");
            EXPECT_EQ(thread_count(), before) << "a service that has fetched nothing runs no thread";
            complete(fetch, first);
            EXPECT_EQ(body_text(*first), "a");
            // The full set starts with the first transfer, even though one worker would do for it.
            EXPECT_EQ(thread_count(), before + started);
            auto second = fetch.create_get(dir / "a");
            complete(fetch, second);
            EXPECT_EQ(body_text(*second), "a");
            EXPECT_EQ(thread_count(), before + started) << "the first transfer's workers serve the next";
        }
        EXPECT_TRUE(threads_settle_at(before));
    }
}

TEST(FetchWorkers, AServiceThatNeverStartedATransferStopsCleanly)
{
    test::TempDir dir;
    test::write_file(dir / "a", "a");
    const auto before = thread_count();
    {
        FetchService unused{FetchOptions{dir.str()}};
    }
    platform::FetchHandle created;
    platform::FetchHandle started_late;
    {
        FetchService fetch{FetchOptions{dir.str()}};
        // One handle is never started, the other is started after the service has gone; both must
        // still be releasable.
        created = fetch.create_get(dir / "a");
        started_late = fetch.create_get(dir / "a");
    }
    // Started once its service is gone: it never completes, and starts no worker.
    started_late->start();
    EXPECT_FALSE(started_late->is_done());
    EXPECT_FALSE(created->is_done());
    // An exact count, with no settling time, since no thread should have been started at all.
    EXPECT_EQ(thread_count(), before);
    created.release();
    started_late.release();
}

TEST(FetchWorkers, FirstTransfersStartedOnSeveralThreadsAtOnceShareOneSetOfWorkers)
{
    test::TempDir dir;
    test::write_file(dir / "a", "a");
    const auto before = thread_count();
    FetchService fetch{FetchOptions{dir.str(), std::chrono::milliseconds(30'000), 2}};
    // More starters than workers: six simultaneous first starts must give two workers in total,
    // not two for each starter.
    constexpr std::size_t starters = 6;
    std::vector<platform::FetchHandle> handles;
    // The vector is filled before any thread starts, because the threads keep references to its
    // elements and growth would move them.
    for (std::size_t i = 0; i < starters; ++i)
        handles.push_back(fetch.create_get(dir / "a"));
    {
        // Holds the starters back until all exist, so that their start() calls come as close
        // together as possible. It is declared before the threads, which join at the end of the
        // block and may read it until then.
        std::atomic<bool> go{false};
        std::vector<std::jthread> threads;
        threads.reserve(handles.size());
        for (auto& handle : handles)
            threads.emplace_back([&go, &handle] {
                while (!go.load())
                    std::this_thread::yield();
                handle->start();
            });
        go.store(true);
    }
    // The starters are joined but may linger a moment; the workers stay.
    EXPECT_TRUE(threads_settle_at(before + 2));
    ASSERT_TRUE(fetch.wait_idle());
    // A single delivery has to complete all six handles.
    fetch.deliver(0);
    for (const auto& handle : handles) {
        ASSERT_TRUE(handle->is_done());
        EXPECT_EQ(body_text(*handle), "a");
    }
}

} // namespace
