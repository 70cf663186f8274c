// The shipped sample screen on the real runtime, with an earlier copy of its
// download in private storage, for the fault tests of its web fetch: a tap
// against a hostile server must log the fetch's one line, write and open
// nothing, release the fetch, and the next tap works once the address is
// mended.
#pragma once

#include "install/android_content_opener_wrapper.h"
#include "install/open_file_example.h"
#include "platform/log.h"
#include "support/app_statics.h"
#include "support/http_server.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

class SampleDownloadFixture : public ::testing::Test {
protected:
    static constexpr int sample_scene = 30;
    static constexpr const char* sample_name = "frogGIF.gif";
    static constexpr const char* earlier_sample = "earlier copy of the sample";

    void SetUp() override
    {
        m_good.server().Get("/frog.gif", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("GIF89a the sample", "image/gif");
        });
        TestHostOptions options;
        options.scenes_dir = ADDON_SOURCE_DIR "/scenes";
        m_host = std::make_unique<TestHost>(options);
        test::write_file(m_host->data_dir() + "/" + sample_name, earlier_sample);
        ASSERT_TRUE(m_host->runtime().load_scene(sample_scene)) << m_host->log_text();
        m_host->frames(2);
    }

    void TearDown() override
    {
        // The opener keeps its classes for the process: let go of them first.
        AndroidContentOpenerWrapper::reset_for_new_run();
        if (m_host) {
            EXPECT_EQ(m_host->host().java().live_handles(), 0u) << "Java handles left behind";
        }
        m_host.reset();
    }

    void set_download_url(const std::string& url)
    {
        m_host->runtime().find_component<OpenFileExample>("sample")->downloadURL = url;
    }

    // A tap anywhere on the sample screen starts its download.
    void press()
    {
        m_host->runtime().press_pointer();
        m_host->frames(1);
        ASSERT_TRUE(m_host->host().fetch().wait_idle(std::chrono::seconds(10))) << "the download did not end";
        m_host->frames(2);
    }

    // One tap at `address`: exactly the line "Cannot fetch ADDRESS: CAUSE",
    // nothing written or opened, the earlier copy whole, the fetch released.
    void expect_tap_fails_alone(const std::string& address, const std::string& cause)
    {
        TestHost& t = *m_host;
        set_download_url(address);
        const auto data_before = test::list_dir(t.data_dir());
        const std::size_t lines_before = t.lines().size();
        t.events().clear();

        press();

        auto lines = t.lines();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(lines_before));
        ASSERT_EQ(lines.size(), 1u) << t.log_text();
        EXPECT_EQ(lines[0].level, platform::LogLevel::message);
        EXPECT_EQ(lines[0].text, "Cannot fetch " + address + ": " + cause);
        EXPECT_FALSE(t.events().has("open-content")) << t.events().text();
        EXPECT_FALSE(t.events().has("file-written")) << t.events().text();
        EXPECT_EQ(test::list_dir(t.data_dir()), data_before) << "a file appeared or went in private storage";
        EXPECT_EQ(test::read_file(t.data_dir() + "/" + sample_name), earlier_sample);
        EXPECT_EQ(t.host().fetch().counters().live, 0u) << "the fetch was not released";
        EXPECT_EQ(t.host().fetch().in_flight(), 0u);
    }

    // Mended, the same tap downloads and opens the sample.
    void expect_mended_tap_works()
    {
        TestHost& t = *m_host;
        set_download_url(m_good.url("/frog.gif"));
        t.events().clear();
        press();
        EXPECT_TRUE(t.events().has("open-content")) << t.log_text() << t.events().text();
        EXPECT_EQ(test::read_file(t.data_dir() + "/" + sample_name), "GIF89a the sample");
        EXPECT_EQ(t.host().fetch().counters().live, 0u);
    }

    AppStatics m_statics;
    test::HttpServer m_good;
    std::unique_ptr<TestHost> m_host;
};
