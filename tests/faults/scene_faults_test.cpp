// Faults of the scenes themselves: a component whose scene filled none of its
// references (every registered type, through every moment and operation),
// an unknown scene index, and a scene file that is broken or missing, at
// start and at a later load (nested far too deep among them), or no regular
// file at all, or too large (the scene list too). The app goes on with one
// error line a fault, and keeps the scene it had; nothing waits on a FIFO.
#include "app_types/app_types.h"
#include "host/runtime/scene_loader.h"
#include "support/app_statics.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using platform::LogLevel;

std::vector<std::string> type_names()
{
    std::vector<std::string> names;
    for (const auto* type : app_types::app_type_registry()->all())
        names.push_back(type->name);
    return names;
}

// The type with its component on the root, nothing filled, and one button a
// operation (node arguments point at an empty node, whole numbers are 0).
std::string bare_scene(const platform::TypeInfo& type)
{
    std::string buttons;
    for (std::size_t i = 0; i < type.operations.size(); ++i) {
        const auto& op = type.operations[i];
        std::string arg;
        if (op.arg == platform::OperationArg::node)
            arg = R"(, "node": "main/target")";
        else if (op.arg == platform::OperationArg::integer)
            arg = R"(, "int": 0)";
        buttons += R"(, {"name": "op)" + std::to_string(i) + R"(", "button": {"calls": [{"path": "main", "type": ")" +
                   type.name + R"(", "op": ")" + op.name + "\"" + arg + "}]}}";
    }
    return R"({"name": "main", "components": [{"type": ")" + type.name + R"("}], "children": [{"name": "target"})" +
           buttons + "]}";
}

// A line about a missing reference names the type and one of its fields.
bool names_a_field_of(const std::string& line, const platform::TypeInfo& type)
{
    static const std::regex missing(R"(reference ([A-Za-z_:0-9]+)\.([A-Za-z_0-9]+)(\[\d+\])? is not set)");
    std::smatch m;
    if (!std::regex_search(line, m, missing))
        return false;
    return m[1] == type.name && type.field(m[2].str()) != nullptr;
}

class EveryType : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryType, WithNoReferenceFilledFailsOneErrorLineAtATimeAndTheAppGoesOn)
{
    const AppStatics statics;
    const platform::TypeInfo& type = *app_types::app_type_registry()->find(GetParam());
    TestHostOptions options;
    // A sample screen reacting to the pointer below fetches from here: a
    // refused local port, never the network.
    options.download_url = "http://127.0.0.1:9/frogGIF.gif";
    TestHost t(options);
    ASSERT_TRUE(t.load(bare_scene(type))) << t.log_text();
    t.frames(2);

    for (std::size_t i = 0; i < type.operations.size(); ++i) {
        const std::size_t errors_before = t.lines().size();
        // An operation may hide its own button or end the scene: then it is not pressed.
        std::ignore = t.runtime().click("main/op" + std::to_string(i));
        std::size_t errors = 0;
        auto lines = t.lines();
        for (std::size_t l = errors_before; l < lines.size(); ++l)
            errors += lines[l].level == LogLevel::error;
        EXPECT_LE(errors, 1u) << type.operations[i].name << " logged more than one error:\n" << t.log_text();
        t.frames(1);
    }
    // Input that components react to in their frame moments.
    t.runtime().press_back();
    t.frames(2);
    t.runtime().press_pointer();
    t.frames(2);
    ASSERT_TRUE(t.host().fetch().wait_idle());
    // Timed steps (start-ups, splash waits, notices) come due.
    t.run(20.0);
    t.runtime().set_paused(true);
    t.runtime().set_paused(false);
    t.frames(2);

    for (const auto& line : t.lines()) {
        if (line.level != LogLevel::error)
            continue;
        const bool scene_request = line.text.rfind("no scene with index ", 0) == 0;
        EXPECT_TRUE(scene_request || names_a_field_of(line.text, type))
            << "an error line that is neither a missing reference of " << type.name
            << " nor a refused scene request: " << line.text;
        EXPECT_EQ(line.text.find("unknown error"), std::string::npos) << line.text;
    }

    // Still running: the scene ends (destroyed moments) and another loads.
    ASSERT_TRUE(t.load(R"({"name": "next", "children": [{"name": "label", "label": {"text": "on"}}]})"))
        << t.log_text();
    t.frames(2);
    EXPECT_EQ(t.runtime().find_node("next/label")->label()->text(), "on");
    EXPECT_EQ(t.host().fetch().counters().live, 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, EveryType, ::testing::ValuesIn(type_names()),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                             std::string name = p.param;
                             for (char& c : name)
                                 if (c == ':')
                                     c = '_';
                             return name;
                         });

// A scene list in a fresh folder: "0" is a good scene with buttons that ask
// for other indices, "5" is the file under test, "6" is listed but absent.
class SceneFileFaults : public ::testing::Test {
protected:
    static constexpr const char* good = R"({"name": "main",
      "components": [{"type": "load_notad"}],
      "children": [
        {"name": "to5", "button": {"calls": [{"path": "main", "type": "load_notad", "op": "LoadScene", "int": 5}]}},
        {"name": "to6", "button": {"calls": [{"path": "main", "type": "load_notad", "op": "LoadScene", "int": 6}]}},
        {"name": "to99", "button": {"calls": [{"path": "main", "type": "load_notad", "op": "LoadScene", "int": 99}]}},
        {"name": "to7", "button": {"calls": [{"path": "main", "type": "load_notad", "op": "LoadScene", "int": 7}]}}
      ]})";

    void write_scenes(const std::string& first, const std::string& fifth)
    {
        test::write_file(
            dir / "scenes.json",
            R"({"scenes": {"0": "first.json", "5": "fifth.json", "6": "absent.json", "7": "seventh.json"}})");
        test::write_file(dir / "first.json", first);
        test::write_file(dir / "fifth.json", fifth);
        test::write_file(dir / "seventh.json", R"({"name": "seventh"})");
    }

    std::unique_ptr<TestHost> start()
    {
        TestHostOptions options;
        options.scenes_dir = dir.str();
        return std::make_unique<TestHost>(options);
    }

    std::vector<host::LogLine> errors(TestHost& t) const
    {
        std::vector<host::LogLine> out;
        for (auto& line : t.lines())
            if (line.level == LogLevel::error)
                out.push_back(line);
        return out;
    }

    AppStatics statics;
    test::TempDir dir;
};

// Nodes nested `depth` deep, each the only child of the one before.
std::string chain(std::size_t depth)
{
    std::string text;
    for (std::size_t i = 1; i < depth; ++i)
        text += R"({"name": "n", "children": [)";
    text += R"({"name": "leaf"})";
    for (std::size_t i = 1; i < depth; ++i)
        text += "]}";
    return text;
}

struct BrokenScene {
    std::string what;
    std::string json;
    std::string problem; // the end of the message, when it matters
};

// Broken in different ways; each message starts with the file's path.
const std::vector<BrokenScene>& broken_scenes()
{
    static const std::vector<BrokenScene> scenes = {
        {"cut short", R"({"name": "main", "children": [{"name": "a")", ""},
        {"an unknown type", R"({"name": "main", "components": [{"type": "NoSuchComponent"}]})", ""},
        {"a call to nothing", R"({"name": "main", "children": [{"name": "a", "button": {"calls": [
            {"path": "main/nowhere", "type": "load_notad", "op": "LoadScene", "int": 1}]}}]})",
         ""},
        {"no name", R"({"shown": true})", ""},
        {"empty", "", ""},
        // Deep enough to have run the loader out of stack.
        {"18,000 nodes deep", chain(18'000), ": nodes nest at most 256 deep"},
        {"100,000 nodes deep", chain(100'000), ": nodes nest at most 256 deep"},
    };
    return scenes;
}

// Checks the one error line about a broken file.
void expect_refusal(const std::string& line, const std::filesystem::path& file, const BrokenScene& broken)
{
    EXPECT_EQ(line.rfind(file.string() + ": ", 0), 0u) << line.substr(0, 200);
    if (!broken.problem.empty()) {
        EXPECT_TRUE(line.ends_with(broken.problem)) << line.substr(0, 200);
    }
}

TEST_F(SceneFileFaults, ABrokenFirstSceneIsRefusedWithOneLineAndTheAppStillLoadsTheNext)
{
    for (const auto& broken : broken_scenes()) {
        SCOPED_TRACE(broken.what);
        write_scenes(broken.json, good);
        auto t = start();
        EXPECT_FALSE(t->host().load_first_scene());
        auto lines = errors(*t);
        ASSERT_EQ(lines.size(), 1u) << t->log_text().substr(0, 2000);
        expect_refusal(lines[0].text, dir.path() / "first.json", broken);
        EXPECT_EQ(t->runtime().scene(), nullptr);
        t->frames(5); // frames with no scene at all
        EXPECT_TRUE(t->runtime().load_scene(7)) << t->log_text();
        EXPECT_EQ(t->runtime().scene_index(), 7);
    }
}

TEST_F(SceneFileFaults, ALaterLoadOfABrokenOrMissingSceneOrAnUnknownIndexKeepsTheSceneItHad)
{
    for (const auto& broken : broken_scenes()) {
        SCOPED_TRACE(broken.what);
        write_scenes(good, broken.json);
        auto t = start();
        ASSERT_TRUE(t->host().load_first_scene()) << t->log_text();

        struct Step {
            const char* button;
            std::string line;
        };
        const Step steps[] = {
            {"main/to5", ""}, // the loader's message, checked by its start below
            {"main/to6",
             "cannot read the scene file " + (dir.path() / "absent.json").string() + ": No such file or directory"},
            {"main/to99", "no scene with index 99"},
        };
        for (const auto& step : steps) {
            const std::size_t before = errors(*t).size();
            t->click(step.button);
            t->frames(1); // a requested load is made at the end of the frame
            auto lines = errors(*t);
            ASSERT_EQ(lines.size(), before + 1) << step.button << "\n" << t->log_text().substr(0, 2000);
            if (step.line.empty())
                expect_refusal(lines.back().text, dir.path() / "fifth.json", broken);
            else
                EXPECT_EQ(lines.back().text, step.line);
            EXPECT_EQ(t->runtime().scene_index(), 0);
            ASSERT_NE(t->runtime().find_node("main/to7"), nullptr);
        }
        // The scene it kept still works.
        t->click("main/to7");
        t->frames(1);
        EXPECT_EQ(t->runtime().scene_index(), 7) << t->log_text();
    }
}

// Opens the write end of FIFOs once `limit` has passed without done(), so
// that a reader blocked on one wakes up and the test ends; says if it had to.
class FifoWatchdog {
public:
    FifoWatchdog(std::vector<std::string> fifos, std::chrono::seconds limit)
        : m_thread([this, fifos = std::move(fifos), limit] {
              std::unique_lock lock(m_mutex);
              if (m_done_cv.wait_for(lock, limit, [this] { return m_done; }))
                  return;
              m_fired = true;
              for (const auto& fifo : fifos) {
                  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                      ::close(fd);
              }
          })
    {
    }
    ~FifoWatchdog() { done(); }
    // True when the watchdog had to wake a reader.
    bool done()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_done_cv.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done_cv;
    bool m_done = false;
    bool m_fired = false;
    std::thread m_thread;
};

// A file of `size` bytes that takes no room: it reads as zeros.
void sparse_file(const std::filesystem::path& path, std::uintmax_t size)
{
    test::write_file(path.string(), "");
    std::filesystem::resize_file(path, size);
}

struct UnreadableScene {
    const char* what;
    std::string path;   // what scene 5 is, made by `make`
    std::string reason; // the end of its line
    std::function<void(const std::filesystem::path&)> make;
};

TEST_F(SceneFileFaults, ASceneThatIsNoRegularFileOrTooLargeIsRefusedWithItsReasonWithoutWaitingOnIt)
{
    constexpr std::uintmax_t limit = host::SceneLoader::max_file_bytes;
    const auto at = [&](const char* name) { return (dir.path() / name).string(); };
    const std::vector<UnreadableScene> cases = {
        {"a FIFO with no writer", at("fifo.json"), "not a regular file",
         [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"an endless device", "/dev/zero", "not a regular file", nullptr},
        {"a folder", at("folder.json"), "Is a directory",
         [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        {"a byte over the limit", at("large.json"),
         "it has 16777217 bytes, more than the 16777216 a scene file may have",
         [&](const std::filesystem::path& p) { sparse_file(p, limit + 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::write_file(dir / "scenes.json", R"({"scenes": {"0": "first.json", "5": ")" + c.path + R"("}})");
        test::write_file(dir / "first.json", good);
        if (c.make)
            c.make(c.path);
        auto t = start();
        ASSERT_TRUE(t->host().load_first_scene()) << t->log_text();
        FifoWatchdog watchdog({at("fifo.json")}, std::chrono::seconds(5));
        t->click("main/to5");
        t->frames(1);
        EXPECT_FALSE(watchdog.done()) << "the load waited on the FIFO";
        auto lines = errors(*t);
        ASSERT_EQ(lines.size(), 1u) << t->log_text().substr(0, 2000);
        EXPECT_EQ(lines[0].text, "cannot read the scene file " + c.path + ": " + c.reason);
        EXPECT_EQ(t->runtime().scene_index(), 0);
        t.reset();
        if (c.make)
            std::filesystem::remove_all(c.path);
    }
    // The limit is the limit: a file of just that size is read, and refused
    // for what it holds.
    sparse_file(dir.path() / "fifth.json", limit);
    test::write_file(dir / "scenes.json", R"({"scenes": {"0": "first.json", "5": "fifth.json"}})");
    auto t = start();
    ASSERT_TRUE(t->host().load_first_scene()) << t->log_text();
    t->click("main/to5");
    t->frames(1);
    auto lines = errors(*t);
    ASSERT_EQ(lines.size(), 1u) << t->log_text().substr(0, 2000);
    EXPECT_EQ(lines[0].text.rfind(at("fifth.json") + ": syntax error at line 1, column 1: ", 0), 0u) << lines[0].text;
}

// The scene list read at start: its line names why, and nothing waits on it.
TEST_F(SceneFileFaults, ASceneListThatIsAFifoTooLargeOrNoJsonLeavesNoScenesAndSaysWhy)
{
    const std::string list = (dir.path() / "scenes.json").string();
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string line;
    };
    const Case cases[] = {
        {"a FIFO with no writer", [&] { ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0); },
         "cannot read the scene list " + list + ": not a regular file"},
        {"a byte over the limit", [&] { sparse_file(list, host::SceneLoader::max_file_bytes + 1); },
         "cannot read the scene list " + list +
             ": it has 16777217 bytes, more than the 16777216 a scene file may have"},
        {"cut short", [&] { test::write_file(list, "{\"scenes\": {\"0\": \"first.json\",\n"); },
         "the scene list " + list +
             " is broken: syntax error at line 2, column 1: unexpected end of input; expected string literal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(list);
        c.make();
        FifoWatchdog watchdog({list}, std::chrono::seconds(5));
        auto t = start();
        EXPECT_FALSE(watchdog.done()) << "the start waited on the FIFO";
        EXPECT_TRUE(t->runtime().scene_list().empty());
        ASSERT_FALSE(t->host().scene_list_status());
        EXPECT_EQ(t->host().scene_list_status().error(), c.line);
        auto lines = errors(*t);
        ASSERT_EQ(lines.size(), 1u) << t->log_text().substr(0, 2000);
        EXPECT_EQ(lines[0].text, c.line);
    }
}

} // namespace
