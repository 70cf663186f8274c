#include "host/runtime/runtime.h"
#include "host/runtime/runtime_fixture.h"

#include <gtest/gtest.h>

#include <string>

using runtime_test::CaptureLog;

namespace {

struct BadScene {
    const char* what;
    const char* json;
    const char* message; // the whole refusal line
};

const BadScene kBadScenes[] = {
    {"not json", R"({"name": )", nullptr},
    {"no name", R"({"shown": true})", "bad.json: at /: a node needs a \"name\""},
    {"unknown key", R"({"name": "main", "colour": 1})", "bad.json: at /colour: unknown key \"colour\""},
    {"duplicate sibling", R"({"name": "main", "children": [{"name": "a"}, {"name": "a"}]})",
     "bad.json: at /children/1/name: a sibling is already called \"a\""},
    {"unknown type", R"({"name": "main", "components": [{"type": "Nope"}]})",
     "bad.json: at /components/0/type: unknown component type \"Nope\""},
    {"unknown field", R"({"name": "main", "components": [{"type": "test::Probe", "fields": {"nope": 1}}]})",
     "bad.json: at /components/0/fields/nope: test::Probe has no field \"nope\""},
    {"wrong value type", R"({"name": "main", "components": [{"type": "test::Probe", "fields": {"count": "x"}}]})",
     "bad.json: at /components/0/fields/count: expects a whole number"},
    {"dangling reference",
     R"({"name": "main", "components": [{"type": "test::Probe", "fields": {"target": "main/gone"}}]})",
     "bad.json: at /components/0/fields/target: no node at \"main/gone\""},
    {"reference to a missing part",
     R"({"name": "main", "children": [{"name": "x"}], "components": [{"type": "test::Probe", "fields": {"label": "main/x"}}]})",
     "bad.json: at /components/0/fields/label: node main/x has no UiLabel part"},
    {"unknown operation",
     R"({"name": "main", "components": [{"type": "test::Probe"}], "button": {"calls": [{"path": "main", "type": "test::Probe", "op": "Fly"}]}})",
     "bad.json: at /button/calls/0/op: test::Probe has no operation \"Fly\""},
    {"missing argument",
     R"({"name": "main", "components": [{"type": "test::Probe"}], "button": {"calls": [{"path": "main", "type": "test::Probe", "op": "Hide"}]}})",
     "bad.json: at /button/calls/0: Hide takes a node: give \"node\""},
    {"call on a node without the component",
     R"({"name": "main", "children": [{"name": "b", "button": {"calls": [{"path": "main", "type": "test::Probe", "op": "Touch"}]}}]})",
     "bad.json: at /children/0/button/calls/0/type: node main has no component test::Probe"},
    {"bad colour", R"({"name": "main", "label": {"color": "#12345Z"}})",
     "bad.json: at /label/color: \"#12345Z\" is not a colour"},
    {"bad rect", R"({"name": "main", "rect": [0, 0, 10]})", "bad.json: at /rect: expected [x, y, width, height]"},
    {"key needing escapes", R"({"name": "main", "a/b~c": 1})", "bad.json: at /a~1b~0c: unknown key \"a/b~c\""},
    {"bad size two levels down",
     R"({"name": "main", "children": [{"name": "a"}, {"name": "b", "children": [{"name": "c", "label": {"size": 0}}]}]})",
     "bad.json: at /children/1/children/0/label/size: a text size is above 0"},
    {"dangling reference in a list, found once the tree is there",
     R"({"name": "main", "children": [{"name": "a", "image": {}}, {"name": "b", "components": [{"type": "test::Probe",
        "fields": {"images": ["main/a", {"path": "main/gone"}]}}]}]})",
     "bad.json: at /children/1/components/0/fields/images/1: no node at \"main/gone\""},
    {"nesting inside a field",
     R"({"name": "main", "components": [{"type": "test::Probe", "fields": {"tag": [[[[[[[[[1]]]]]]]]]}}]})",
     "bad.json: at /components/0/fields/tag/0/0/0/0/0: nested more than 8 deep inside a node"},
};

// A chain of nodes, each the only child of the one before.
std::string chain(std::size_t depth)
{
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += R"({"name": "n", "children": [)";
    text += R"({"name": "leaf"})";
    for (std::size_t i = 0; i < depth; ++i)
        text += "]}";
    return text;
}

std::string pointer_to_chain_node(std::size_t depth)
{
    std::string out;
    for (std::size_t i = 1; i < depth; ++i)
        out += "/children/0";
    return out;
}

} // namespace

TEST(SceneLoader, RefusesBadFilesWithOneMessageAndKeepsTheCurrentScene)
{
    CaptureLog log;
    platform::TypeRegistry registry;
    runtime_test::register_probe(registry);
    host::Runtime runtime(registry, host::Clock::virtual_time({1, 60}));
    ASSERT_TRUE(
        runtime.load_scene_text(R"({"name": "good", "components": [{"type": "test::Probe"}]})", "good.json", 3));

    for (const auto& bad : kBadScenes) {
        log.lines.clear();
        EXPECT_FALSE(runtime.load_scene_text(bad.json, "bad.json", 4)) << bad.what;
        ASSERT_EQ(1u, log.lines.size()) << bad.what;
        EXPECT_EQ(platform::LogLevel::error, log.lines[0].level);
        if (bad.message)
            EXPECT_EQ(bad.message, log.lines[0].text) << bad.what;
        else
            EXPECT_EQ(0u, log.lines[0].text.rfind("bad.json: at /: not valid JSON", 0)) << log.lines[0].text;
        EXPECT_EQ(3, runtime.scene_index()) << bad.what;
        EXPECT_NE(nullptr, runtime.find_node("good")) << bad.what;
    }
}

TEST(SceneLoader, FillsFieldsPartsAndCalls)
{
    CaptureLog log;
    platform::TypeRegistry registry;
    runtime_test::register_probe(registry);
    host::Runtime runtime(registry, host::Clock::virtual_time({1, 60}));
    ASSERT_TRUE(runtime.load_scene_text(R"({
      "name": "main", "rect": [0, 0, 1080, 1920],
      "children": [
        {"name": "title", "rect": [10, 20, 300, 40], "label": {"text": " Dynamic Lighting", "size": 30, "color": "#163BAE", "align": "left"}},
        {"name": "bar", "image": {"color": "#014E0E80", "fill": 0.25, "fill_direction": "horizontal"}},
        {"name": "pic", "image": {"picture": "ui/a.png"}},
        {"name": "go", "button": {"calls": [{"path": "main", "type": "test::Probe", "op": "SetCount", "int": 7}]}}
      ],
      "components": [{"type": "test::Probe", "fields": {
        "tag": "t", "flag": true, "speed": 2.5, "label": "main/title", "images": ["main/bar", "main/pic"],
        "target": {"path": "main/title", "type": ""}}}]
    })",
                                        "ok.json"));
    auto* probe = runtime.find_component<runtime_test::Probe>("main");
    ASSERT_NE(nullptr, probe);
    EXPECT_EQ(" Dynamic Lighting", probe->label->text());
    EXPECT_EQ((platform::Color{0x16 / 255.f, 0x3B / 255.f, 0xAE / 255.f, 1}), probe->label->color());
    ASSERT_EQ(2u, probe->images.size());
    EXPECT_FLOAT_EQ(0.25f, probe->images[0]->fill());
    EXPECT_EQ("main/pic", probe->images[1].path());
    EXPECT_TRUE(probe->flag);
    EXPECT_DOUBLE_EQ(2.5, probe->speed);
    // y grows upward in local positions; the file's rectangles go downward.
    EXPECT_EQ((platform::Vec3{10, -20, 0}), runtime.find_node("main/title")->local_position());
    ASSERT_TRUE(runtime.click("main/go"));
    EXPECT_EQ(7, probe->count);
    EXPECT_EQ("main:test::Probe.SetCount(7)", runtime.find_node("main/go")->part<host::ButtonPart>()->calls[0].text());
}

TEST(SceneLoader, NodesNestAsDeepAsTheLimitAndNoDeeperHoweverDeepTheFile)
{
    CaptureLog log;
    platform::TypeRegistry registry;
    runtime_test::register_probe(registry);
    host::Runtime runtime(registry, host::Clock::virtual_time({1, 60}));
    constexpr auto limit = host::SceneLoader::max_depth;
    const std::string refusal = "deep.json: at " + pointer_to_chain_node(limit + 1) + ": nodes nest at most 256 deep";

    struct Case {
        std::size_t nodes; // the leaf included
        bool loads;
    };
    for (const auto& c : {Case{limit - 1, true}, Case{limit, true}, Case{limit + 1, false}, Case{limit + 2, false},
                          Case{18'000, false}, Case{100'000, false}}) {
        SCOPED_TRACE(c.nodes);
        ASSERT_TRUE(runtime.load_scene_text(R"({"name": "good"})", "good.json", 3));
        log.lines.clear();
        EXPECT_EQ(c.loads, runtime.load_scene_text(chain(c.nodes - 1), "deep.json", 4).ok());
        if (c.loads) {
            EXPECT_TRUE(log.lines.empty()) << log.lines[0].text;
            EXPECT_EQ(4, runtime.scene_index());
            continue;
        }
        ASSERT_EQ(1u, log.lines.size());
        EXPECT_EQ(refusal, log.lines[0].text);
        EXPECT_EQ(3, runtime.scene_index());
    }
}

TEST(SceneLoader, ALimitOfItsOwnLetsAProgramLoadADeeperTree)
{
    CaptureLog log;
    platform::TypeRegistry registry;
    host::Runtime runtime(registry, host::Clock::virtual_time({1, 60}));
    runtime.set_scene_depth_limit(2'000);
    ASSERT_TRUE(runtime.load_scene_text(chain(1'999), "deep.json")) << log.lines.at(0).text;
    std::string path = "n";
    for (int i = 1; i < 1'999; ++i)
        path += "/n";
    path += "/leaf";
    auto leaf = runtime.find_node(path);
    ASSERT_NE(nullptr, leaf);
    EXPECT_EQ(path, leaf->path());
    EXPECT_FALSE(runtime.load_scene_text(chain(2'000), "deeper.json"));
}
