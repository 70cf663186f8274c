// Faults met by the three export pipelines (an add-on archive into private
// storage and on to the game, a skin into the gallery, the sample file from
// the web), each injected into the real host under the running main scene:
// the app goes on, logs exactly the one line the component prescribes, loses
// no earlier file, leaves no temporary behind, releases every fetch, and the
// same press works again once the fault is mended.
#include "app/controller.h"
#include "catalog/quorbelinth.h"
#include "install/android_content_opener_wrapper.h"
#include "install/open_file_example.h"
#include "skins/save_skin.h"
#include "support/app_statics.h"
#include "support/controllers_scene.h"
#include "support/file_size_limit.h"
#include "support/http_server.h"
#include "support/raw_http_server.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::LogLevel;
using Tarnowick::Ads::Controller;
using Tarnowick::Ads::SaveSkin;
using test::FileSizeLimit;

// Every request gets a 200 with a Content-Length and only part of the body,
// then the connection closes.
constexpr test::RawReply kClosingMidBody{test::BodyFraming::content_length, 4096, 1000, test::AfterBody::close};

// Sets or clears the immutable attribute of a folder: nobody, not even root,
// may then create, rename or remove anything in it. False where the file
// system or the process's capabilities do not allow it.
bool set_immutable(const std::string& folder, bool on)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The current flags are read first and one bit is changed in them, so the folder's other
    // attributes survive. Setting this flag needs a capability an ordinary process lacks, so the
    // second ioctl can fail where the first succeeds.
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

std::string archive_name() { return quorbelinth::get("FileName2"); }
std::string skin_name() { return quorbelinth::get("Skin5"); }
constexpr const char* sample_name = "frogGIF.gif";

// Bodies larger than the file-size limit below.
std::string archive_bytes() { return "PK\x03\x04" + std::string(256 * 1024, 'A'); }
std::string skin_bytes() { return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(128 * 1024, 'S'); }
// 16384 bytes, against an archive of 4 + 262144 = 262148 bytes and a skin of 8 + 131072 = 131080,
// so either write hits the limit partway. The earlier copies are a few dozen bytes and stay well
// under it.
constexpr rlim_t small_limit = 16 * 1024;

// The earlier copies every case starts from.
constexpr const char* earlier_archive = "earlier copy of the archive";
// Differs from the text /frog.gif serves, so reading the file back tells an untouched copy from an
// overwritten one.
constexpr const char* earlier_sample = "earlier copy of the sample";
constexpr const char* earlier_skin = "earlier copy of the skin";

// Holds one trigger for each pipeline. The object paths here are repeated in press(),
// set_download_url() and the expected "at main/export" lines, so a renamed object must be renamed
// there too.
std::string scene()
{
    return test::controllers_scene(
        R"(,{"name": "save", "button": {"calls": [
             {"path": "main/skins", "type": "Tarnowick::Ads::SaveSkin", "op": "SaveSkinToGallery5"}]}})",
        R"(,{"name": "export", "components": [{"type": "Tarnowick::Ads::down"}],
            "children": [{"name": "open", "button": {"calls": [
              {"path": "main/export", "type": "Tarnowick::Ads::down", "op": "OpenFile2"}]}}]},
          {"name": "sample", "quad": {"color": "#FF0000"},
           "components": [{"type": "OpenFileExample",
                           "fields": {"quad": "main/sample"}}]})");
}

enum class Pipeline { archive, skin, sample };
// What a fault leaves of the work: nothing at all, or the written copy (a
// fault after the write, in the hand-over).
enum class Leaves { nothing, the_written_copy };

// Declared ahead because the functions in FaultCase take a rig, while the rig itself is defined
// further down.
class FaultRig;

// One row of the fault table. The test calls inject, presses, builds line, then calls mend and
// presses again, so mend must bring back everything the pipeline needs to succeed.
struct FaultCase {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    Pipeline pipeline;
    // May set cannot_inject on the rig instead of making the fault; the test then skips before any
    // press.
    std::function<void(FaultRig&)> inject;
    std::function<void(FaultRig&)> mend;
    LogLevel level;
    // The one line the fault must log.
    std::function<std::string(FaultRig&)> line;
    // Only the start of the line is fixed (the rest carries a time).
    bool line_is_prefix = false;
    // Read only for the archive's copy in private storage; the sample and the skin must keep their
    // earlier contents in every case.
    Leaves leaves = Leaves::nothing;
};

// Cases are shown by name in test output.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// The world one case runs in: a local web server, a host with the scene loaded, and whatever a
// fault must keep alive. start() has to come before any member that uses the host, and stop() ends
// the host's life.
class FaultRig {
public:
    FaultRig()
    {
        // The error answers carry a body too, so a download that ignored the status would have
        // bytes to write over the earlier copy.
        m_web.server().Get("/missing.gif", [](const httplib::Request&, httplib::Response& r) {
            r.status = 404;
            r.set_content("not here", "text/plain");
        });
        m_web.server().Get("/broken.gif", [](const httplib::Request&, httplib::Response& r) {
            r.status = 500;
            r.set_content("server fault", "text/plain");
        });
        m_web.server().Get("/frog.gif", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("GIF89a the sample", "image/gif");
        });
    }

    TestHost& host() { return *m_host; }
    test::HttpServer& web() { return m_web; }

    // Assets and earlier copies are in place before the scene loads. A failed load is a fatal
    // failure in SetUp, so the test body does not run, but stop() still does.
    void start()
    {
        m_host = std::make_unique<TestHost>();
        m_host->put_asset(archive_name(), archive_bytes());
        m_host->put_asset(skin_name(), skin_bytes());
        test::write_file(data_file(archive_name()), earlier_archive);
        test::write_file(data_file(sample_name), earlier_sample);
        fs::create_directories(album());
        test::write_file(album() + "/" + skin_name(), earlier_skin);
        ASSERT_TRUE(m_host->load(scene())) << m_host->log_text();
        // The address is a field of a component, which can be found only once the scene is loaded.
        set_download_url(m_web.url("/frog.gif"));
        // Past the start-up: the main screen is up and the ads are loaded.
        m_host->run(16.0);
    }

    // Undoes the fault first, for a case that never reached its mend: the size limit goes, then
    // the kept server, then the immutable flag, which would otherwise stay on the folder after the
    // process ends. The handle count has to be read before the host is destroyed.
    void stop()
    {
        limit.reset();
        kept.reset();
        if (!read_only.empty())
            set_immutable(read_only, false);
        // The opener's cached handles are let go here, so that any handle
        // still live is one the fault left behind.
        AndroidContentOpenerWrapper::reset_for_new_run();
        if (m_host) {
            EXPECT_EQ(m_host->host().java().live_handles(), 0u) << "Java handles left behind";
        }
        m_host.reset();
    }

    // Sets one pipeline going and returns when its work is over, so the caller can look at logs
    // and files at once. It is used unchanged for the faulty press and the mended one.
    void press(Pipeline pipeline)
    {
        switch (pipeline) {
        case Pipeline::archive: m_host->click("main/export/open"); break;
        case Pipeline::skin:
            // A turn without an interstitial, so the fault's line is the only one.
            m_host->runtime().find_component<Controller>("main")->ads = false;
            m_host->click("main/skins/save");
            break;
        case Pipeline::sample:
            m_host->runtime().press_pointer();
            // A frame runs before the wait below, so the press can start its fetch; otherwise the
            // wait might find nothing in flight.
            m_host->frames(1);
            break;
        }
        ASSERT_TRUE(m_host->host().fetch().wait_idle());
        // With the fetch ended, these frames let the waiting routine take the result and go on to
        // its write, hand-over or log line.
        m_host->frames(2);
    }

    void set_download_url(const std::string& url)
    {
        m_host->runtime().find_component<OpenFileExample>("main/sample")->downloadURL = url;
    }

    std::string asset(const std::string& name) const { return m_host->asset_dir() + "/" + name; }
    std::string data_file(const std::string& name) const { return m_host->data_dir() + "/" + name; }
    // Lies inside the gallery folder, so a fault that moves the gallery away takes the album and
    // the earlier skin with it.
    std::string album() const { return m_host->gallery_dir() + "/" + SaveSkin::album; }

    // A fault's own parts, kept until it is mended (or the test ends).
    std::unique_ptr<FileSizeLimit> limit;
    // Untyped so that it can hold either kind of server; a shared_ptr remembers how to destroy
    // what it was made with. The mends only change the address, so the server lives until stop().
    std::shared_ptr<void> kept;
    // The folder now immutable, or empty when there is none; stop() clears the flag only if this
    // is set.
    std::string read_only;
    // Why the fault cannot be made on this machine; the case is then skipped.
    std::string cannot_inject;

private:
    AppStatics m_statics;
    test::HttpServer m_web;
    std::unique_ptr<TestHost> m_host;
};

// Puts something else where the file was.
void replace_by(const std::string& path, const std::function<void()>& make)
{
    // The path must be free first, as a link, pipe or folder cannot be made over an existing file.
    // remove_all also copes with a folder that has contents.
    fs::remove_all(path);
    make();
}

// Runs when the suite's parameters are listed, before any rig exists. Paths and addresses are
// therefore worked out inside the lambdas, from the rig they are given at run time.
std::vector<FaultCase> fault_cases()
{
    using R = FaultRig;
    // Takes the functions, not their results, so name and bytes are made when the mend runs.
    // Whatever the fault put at the path, even a folder with contents, is removed before the asset
    // is written again.
    auto restore_asset = [](std::string (*name)(), std::string (*bytes)()) {
        return [name, bytes](R& r) {
            fs::remove_all(r.asset(name()));
            r.host().put_asset(name(), bytes());
        };
    };
    auto cannot_fetch = [](const std::string& cause) {
        return [cause](R& r) { return "Cannot fetch " + r.asset(archive_name()) + ": " + cause; };
    };
    // The limit lasts as long as the object does, so it covers the whole press and ends when
    // lift_limit or stop() resets it.
    auto set_limit = [](R& r) { r.limit = std::make_unique<FileSizeLimit>(small_limit); };
    auto lift_limit = [](R& r) { r.limit.reset(); };
    // Captured by copy in the lambdas below, which outlive this call.
    const std::string opener(platform::java_names::content_opener_class);

    // The level follows the place of the fault: a source that cannot be fetched is a message, a
    // gallery that refuses is a warning, and a failed write or hand-over, which ends the routine,
    // is an error.
    return {
        {"ArchiveMissing", Pipeline::archive, [](R& r) { fs::remove(r.asset(archive_name())); },
         restore_asset(archive_name, archive_bytes), LogLevel::message, cannot_fetch("No such file or directory")},
        {"ArchiveADanglingLink", Pipeline::archive,
         [](R& r) {
             // The link's target is never created, so opening it gives the same cause as a missing
             // file.
             replace_by(r.asset(archive_name()),
                        [&] { fs::create_symlink(r.asset("gone.mcaddon"), r.asset(archive_name())); });
         },
         restore_asset(archive_name, archive_bytes), LogLevel::message, cannot_fetch("No such file or directory")},
        {"ArchiveAPipeNobodyWrites", Pipeline::archive,
         [](R& r) { replace_by(r.asset(archive_name()), [&] { ::mkfifo(r.asset(archive_name()).c_str(), 0644); }); },
         restore_asset(archive_name, archive_bytes), LogLevel::message, cannot_fetch("not a regular file")},
        {"ArchiveAFolder", Pipeline::archive,
         [](R& r) {
             replace_by(r.asset(archive_name()), [&] { fs::create_directories(r.asset(archive_name()) + "/x"); });
         },
         restore_asset(archive_name, archive_bytes), LogLevel::message, cannot_fetch("Is a directory")},
        {"DataFolderAFile", Pipeline::archive,
         [](R& r) {
             // Moved aside, not deleted, so the mend brings back the earlier copies that the test
             // reads afterwards.
             fs::rename(r.host().data_dir(), r.host().data_dir() + ".aside");
             test::write_file(r.host().data_dir(), "a file where the folder was");
         },
         [](R& r) {
             fs::remove(r.host().data_dir());
             fs::rename(r.host().data_dir() + ".aside", r.host().data_dir());
         },
         LogLevel::error,
         [](R& r) {
             return "routine of Tarnowick::Ads::down at main/export failed: Cannot write " +
                    r.data_file(archive_name()) + ": Not a directory";
         }},
        {"DataFolderReadOnly", Pipeline::archive,
         [](R& r) {
             // If the flag cannot be set, read_only stays empty and stop() has nothing to undo.
             if (set_immutable(r.host().data_dir(), true))
                 r.read_only = r.host().data_dir();
             else
                 r.cannot_inject = "the data folder cannot be made immutable here";
         },
         [](R& r) {
             set_immutable(r.read_only, false);
             r.read_only.clear();
         },
         LogLevel::error,
         [](R& r) {
             return "routine of Tarnowick::Ads::down at main/export failed: Cannot write " +
                    r.data_file(archive_name()) + ": Operation not permitted";
         }},
        {"ArchiveLargerThanTheFileSizeLimit", Pipeline::archive, set_limit, lift_limit, LogLevel::error,
         [](R& r) {
             return "routine of Tarnowick::Ads::down at main/export failed: Cannot write " +
                    r.data_file(archive_name()) + ": File too large";
         }},
        {"OpenerClassMissing", Pipeline::archive, [opener](R& r) { r.host().host().java().set_class_missing(opener); },
         [](R& r) { r.host().host().java().clear_faults(); }, LogLevel::error,
         [opener](R&) {
             // The class is needed only after the archive is written, so the new copy is already
             // in private storage when this is logged.
             return "routine of Tarnowick::Ads::down at main/export failed: java.lang.ClassNotFoundException: " +
                    opener;
         },
         false, Leaves::the_written_copy},
        {"OpenerMethodFailing", Pipeline::archive,
         [opener](R& r) {
             // The text given here is what the expected line must end with.
             r.host().host().java().fail_member(opener, "OpenContent", "java.io.IOException: no app for it");
         },
         [](R& r) { r.host().host().java().clear_faults(); }, LogLevel::error,
         [](R&) {
             return std::string(
                 "routine of Tarnowick::Ads::down at main/export failed: java.io.IOException: no app for it");
         },
         false, Leaves::the_written_copy},
        {"SkinMissing", Pipeline::skin, [](R& r) { fs::remove(r.asset(skin_name())); },
         restore_asset(skin_name, skin_bytes), LogLevel::message,
         [](R& r) { return "Cannot fetch " + r.asset(skin_name()) + ": No such file or directory"; }},
        {"GalleryFolderAFile", Pipeline::skin,
         [](R& r) {
             fs::rename(r.host().gallery_dir(), r.host().gallery_dir() + ".aside");
             test::write_file(r.host().gallery_dir(), "a file where the gallery was");
         },
         [](R& r) {
             fs::remove(r.host().gallery_dir());
             fs::rename(r.host().gallery_dir() + ".aside", r.host().gallery_dir());
         },
         LogLevel::warning,
         [](R& r) {
             return "gallery refused " + skin_name() + ": cannot create the album " + r.album() + ": Not a directory";
         }},
        {"SkinLargerThanTheFileSizeLimit", Pipeline::skin, set_limit, lift_limit, LogLevel::warning,
         [](R& r) {
             return "gallery refused " + skin_name() + ": cannot write " + r.album() + "/" + skin_name() +
                    ": File too large";
         }},
        {"SampleAnswers404", Pipeline::sample, [](R& r) { r.set_download_url(r.web().url("/missing.gif")); },
         [](R& r) { r.set_download_url(r.web().url("/frog.gif")); }, LogLevel::message,
         [](R& r) { return "Cannot fetch " + r.web().url("/missing.gif") + ": HTTP status 404"; }},
        {"SampleAnswers500", Pipeline::sample, [](R& r) { r.set_download_url(r.web().url("/broken.gif")); },
         [](R& r) { r.set_download_url(r.web().url("/frog.gif")); }, LogLevel::message,
         [](R& r) { return "Cannot fetch " + r.web().url("/broken.gif") + ": HTTP status 500"; }},
        {"SampleConnectionRefused", Pipeline::sample,
         [](R& r) {
             auto refused = std::make_shared<test::RefusedPort>();
             r.set_download_url(refused->url("/frog.gif"));
             // Keeps the port held after this lambda returns; if it were let go, another process
             // could start listening there during the press.
             r.kept = refused;
         },
         [](R& r) { r.set_download_url(r.web().url("/frog.gif")); }, LogLevel::message,
         [](R& r) {
             // Read from the component because the port is known only at run time. This works only
             // before the mend, which overwrites the address.
             return "Cannot fetch " + r.host().runtime().find_component<OpenFileExample>("main/sample")->downloadURL +
                    ": Failed to connect to 127.0.0.1 port ";
         },
         true},
        {"SampleServerClosesMidBody", Pipeline::sample,
         [](R& r) {
             auto server = std::make_shared<test::RawHttpServer>(kClosingMidBody);
             r.set_download_url(server->url("/partial.gif"));
             r.kept = server;
         },
         [](R& r) { r.set_download_url(r.web().url("/frog.gif")); }, LogLevel::message,
         [](R& r) {
             // 4096 bytes announced less 1000 sent gives "transfer closed with 3096 bytes
             // remaining to read".
             return "Cannot fetch " + r.host().runtime().find_component<OpenFileExample>("main/sample")->downloadURL +
                    ": transfer closed with " + std::to_string(kClosingMidBody.announced - kClosingMidBody.sent) +
                    " bytes remaining to read";
         }},
    };
}

// Each case gets a rig of its own, so no fault or file carries over to the next. TearDown runs
// after a skip or a fatal failure too.
class ExportFault : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override { rig.start(); }
    void TearDown() override { rig.stop(); }
    FaultRig rig;
};

// The archive and the sample both end by being opened in another app; only the skin ends in the
// gallery.
const char* success_event(Pipeline p) { return p == Pipeline::skin ? "gallery-save" : "open-content"; }

TEST_P(ExportFault, KeepsTheAppRunningLogsItsOneLineAndLosesNothing)
{
    const FaultCase& c = GetParam();
    TestHost& t = rig.host();
    // Taken before the fault, which may move these very folders, and compared after the mend has
    // put them back.
    const auto data_before = test::list_dir(t.data_dir());
    const auto album_before = test::list_dir(rig.album());
    const std::size_t lines_before = t.lines().size();
    t.events().clear();

    c.inject(rig);
    if (!rig.cannot_inject.empty())
        GTEST_SKIP() << rig.cannot_inject;
    rig.press(c.pipeline);
    // The expected line is built now: some name what the fault left in place.
    const std::string expected = c.line(rig);
    // Comes before the checks because some faults replace the data or gallery folder, and the
    // listings and reads below need the real one back.
    c.mend(rig);

    auto lines = t.lines();
    // Drops what was logged before the fault: with 12 lines earlier and 13 now, only the
    // thirteenth is left.
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(lines_before));
    // Fatal, because the checks that follow read lines[0].
    ASSERT_EQ(lines.size(), 1u) << "expected only: " << expected << "\n" << t.log_text();
    EXPECT_EQ(lines[0].level, c.level) << lines[0].text;
    if (c.line_is_prefix)
        EXPECT_EQ(lines[0].text.substr(0, expected.size()), expected);
    else
        EXPECT_EQ(lines[0].text, expected);

    // Nothing reached the game or the gallery; no earlier copy was touched.
    EXPECT_FALSE(t.events().has("open-content")) << t.events().text();
    EXPECT_FALSE(t.events().has("gallery-save")) << t.events().text();
    // Holds for the_written_copy as well, since the new archive takes the earlier one's name; its
    // contents are compared further down.
    EXPECT_EQ(test::list_dir(t.data_dir()), data_before) << "a file appeared or went in private storage";
    EXPECT_EQ(test::list_dir(rig.album()), album_before) << "a file appeared or went in the album";
    EXPECT_EQ(test::read_file(rig.data_file(sample_name)), earlier_sample);
    EXPECT_EQ(test::read_file(rig.album() + "/" + skin_name()), earlier_skin);
    if (c.leaves == Leaves::the_written_copy)
        EXPECT_EQ(test::read_file(rig.data_file(archive_name())), archive_bytes());
    else
        EXPECT_EQ(test::read_file(rig.data_file(archive_name())), earlier_archive);
    EXPECT_EQ(t.host().fetch().counters().live, 0u) << "a fetch was not released";

    // Mended, the same press does its work.
    t.events().clear();
    // Shows that the failed attempt left no state that blocks the next one, such as a routine
    // still waiting or a half-made file.
    rig.press(c.pipeline);
    EXPECT_TRUE(t.events().has(success_event(c.pipeline))) << t.log_text() << t.events().text();
    EXPECT_EQ(t.host().fetch().counters().live, 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, ExportFault, ::testing::ValuesIn(fault_cases()),
                         [](const ::testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });

} // namespace
