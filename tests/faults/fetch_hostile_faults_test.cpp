// The sample screen's download against servers that answer with anything but
// a whole 200 (no content, not modified, an unfollowable redirect, a piece of
// the body), that stall (headers and then nothing, a byte every two seconds,
// headers or interim answers that never end, a steady body that never ends),
// or that apply a transfer coding nobody asked for to a body that inflates a
// thousandfold. Each is one line of that fetch; nothing is written or
// opened, the earlier copy stays byte for byte, the fetch is let go, and the
// next tap works once the address is mended. The stall and time limits are
// short here and real time, as the server is.
#include "faults/fetch_fault_fixture.h"
#include "support/raw_http_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using test::AfterBody;
using test::BodyFraming;
using test::RawHttpServer;
using test::RawReply;

// A body of zeros as a server compresses it with gzip: this many bytes in
// about a thousandth of that on the wire.
const std::string& gzip_of_zeros()
{
    static const std::string gzip = [] {
        test::HttpServer compressing;
        compressing.server().Get("/zeros", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(16u << 20, '\0'), "text/plain");
        });
        httplib::Client client("127.0.0.1", compressing.port());
        client.set_decompress(false);
        auto answer = client.Get("/zeros", {{"Accept-Encoding", "gzip"}});
        if (!answer || answer->get_header_value("Content-Encoding") != "gzip")
            return std::string();
        return answer->body;
    }();
    return gzip;
}

RawReply with_status(std::string_view status, std::uint64_t length, std::string_view headers = {})
{
    RawReply reply{BodyFraming::content_length, length, length};
    reply.status = status;
    reply.headers = headers;
    return reply;
}

RawReply paced(RawReply reply, std::uint64_t piece, std::chrono::milliseconds pause)
{
    reply.piece = piece;
    reply.pause = pause;
    return reply;
}

RawReply never_ending(std::string_view opening, std::string_view text)
{
    RawReply reply;
    reply.opening = opening;
    reply.endless_text = text;
    reply.pause = 100ms;
    return reply;
}

// The body, gzip_of_zeros(), is filled in when the test runs, not when the
// cases are listed.
RawReply gzipped(BodyFraming framing, std::string_view coding)
{
    RawReply reply{framing, 0, 0, AfterBody::close};
    if (framing == BodyFraming::chunked)
        reply.coding = coding;
    else
        reply.headers = "Transfer-Encoding: gzip\r\n";
    return reply;
}

struct HostileFault {
    const char* name;
    RawReply reply;
    // The line after "Cannot fetch URL: ".
    std::string cause;
    std::chrono::seconds stall_limit = 1s;
    std::chrono::milliseconds time_limit = 8s;
    bool gzip_body = false;
};

void PrintTo(const HostileFault& c, std::ostream* out) { *out << c.name; }

const std::string stalled = "the answer stalled: under 1024 bytes a second for 1 s";
const std::string gzip_refused = "the transfer coding gzip is not accepted (only chunked)";

std::vector<HostileFault> not_a_whole_200()
{
    return {
        {"NoContent", with_status("204 No Content", 0), "HTTP status 204"},
        {"NotModified", with_status("304 Not Modified", 0), "HTTP status 304"},
        {"MultipleChoices", with_status("300 Multiple Choices", 28), "HTTP status 300"},
        {"FoundWithoutLocation", with_status("302 Found", 28), "HTTP status 302"},
        {"PartialContent", with_status("206 Partial Content", 10, "Content-Range: bytes 0-9/4096\r\n"),
         "HTTP status 206"},
    };
}

std::vector<HostileFault> stalls()
{
    return {
        {"HeadersThenNothing", {BodyFraming::content_length, 4096, 0}, stalled},
        {"AByteEveryTwoSeconds", paced({BodyFraming::content_length, 4096, 4096}, 1, 2s), stalled},
        {"HeadersThatNeverEnd", never_ending("HTTP/1.1 200 OK\r\n", "X-Filler: 0123456789\r\n"), stalled},
        {"EndlessContinue", never_ending("", "HTTP/1.1 100 Continue\r\n\r\n"), stalled},
        // 80 KiB a second is no stall, and in 1.5 s not over the size limit.
        {"SteadyEndlessBody", paced({BodyFraming::chunked, 0, RawReply::endless}, 4096, 50ms),
         "the transfer was not done within 1500 ms", 30s, 1500ms},
    };
}

std::vector<HostileFault> transfer_codings()
{
    return {
        {"GzipThenChunked", gzipped(BodyFraming::chunked, "gzip, chunked"), gzip_refused, 1s, 8s, true},
        {"GzipUntilClose", gzipped(BodyFraming::until_close, {}), gzip_refused, 1s, 8s, true},
    };
}

class FetchHostileFault : public SampleDownloadFixture, public ::testing::WithParamInterface<HostileFault> {};

TEST_P(FetchHostileFault, OneLineNothingWrittenOrOpenedAndTheFetchReleased)
{
    const HostileFault& c = GetParam();
    RawReply reply = c.reply;
    if (c.gzip_body) {
        reply.body = gzip_of_zeros();
        ASSERT_FALSE(reply.body.empty()) << "no gzip body could be made";
    }
    RawHttpServer server(reply);
    m_host->host().fetch().set_stall_limit(c.stall_limit);
    m_host->host().fetch().set_time_limit(c.time_limit);
    expect_tap_fails_alone(server.url("/frogGIF.gif"), c.cause);
    if (HasFatalFailure())
        return;
    // Nothing asks for a content coding either, so none is undone unasked.
    EXPECT_EQ(server.last_request().find("Accept-Encoding"), std::string::npos) << server.last_request();
    expect_mended_tap_works();
}

std::string case_name(const ::testing::TestParamInfo<HostileFault>& p) { return p.param.name; }

INSTANTIATE_TEST_SUITE_P(NotAWhole200, FetchHostileFault, ::testing::ValuesIn(not_a_whole_200()), case_name);
INSTANTIATE_TEST_SUITE_P(Stalls, FetchHostileFault, ::testing::ValuesIn(stalls()), case_name);
INSTANTIATE_TEST_SUITE_P(TransferCodings, FetchHostileFault, ::testing::ValuesIn(transfer_codings()), case_name);

} // namespace
