/*
 * Feeds scene descriptions as JSON text to a host::Runtime and checks both outcomes: a refused
 * text logs one error line that names the place and leaves the current scene standing, while an
 * accepted one shows up in the nodes, parts and components of the live tree. Two tables supply
 * rows to looped tests, and small builders make texts too repetitive or too deep to write out.
 * Each test builds its own log capture, type registry and runtime. The looped tests load a good
 * scene under index 3 before trying a text under index 4, so the index tells which of the two is
 * current.
 */
#include "host/runtime/runtime.h"
#include "host/runtime/runtime_fixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

using runtime_test::CaptureLog;

namespace {

// Plain pointers are enough here because the rows hold only string literals, which live as long as
// the program.
struct BadScene {
    const char* what;
    const char* json;
    const char* message; // the whole refusal line
};

// A call of SetCount with this argument.
std::string set_count_call(const std::string& argument)
{
    // The argument is spliced in as bare text, not as a C++ number, so the parser meets exactly
    // the digits given, even those that no int could hold. The tail closes the call, the list of
    // calls, the button and the node, in that order.
    return R"({"name": "main", "components": [{"type": "test::Probe"}], "button": {"calls": [{"path": "main", "type": "test::Probe", "op": "SetCount", "int": )" +
           argument + "}]}}";
}

// After the two syntax errors, which give line and column, each message gives the place as a JSON
// pointer. List positions count from 0, and a key is escaped with "~" as "~0" and "/" as "~1", so
// "a/b~c" reads a~1b~0c. In the last row components, 0, fields and tag make four levels, so the
// fifth /0 below tag is the ninth level and the first past the 8 allowed. The messages are
// compared whole, so any change of wording in the loader has to be made here too.
const BadScene kBadScenes[] = {
    // Where the text goes wrong, in words of its own.
    {"not json", R"({"name": )",
     "bad.json: syntax error at line 1, column 10: unexpected end of input; expected '[', '{', or a literal"},
    {"not json on a later line", "{\"name\": \"main\",\n  \"shown\": tru}",
     "bad.json: syntax error at line 2, column 15: invalid literal; last read: '\"shown\": tru}'"},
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

// Numbers just past the range a scene may give them, refused with the value
// and the range; in range, they load as written, never cut to fit.
struct NumberCase {
    const char* what;
    // Owns its text, unlike the row type above: set_count_call returns a temporary string, and a
    // pointer into it would dangle once the table is built.
    std::string json;
    const char* refusal; // null: it loads
};

// The values past the range are ones that a careless narrowing would disguise. 4294967326 is 2^32
// + 30, so keeping its low 32 bits would give a believable 30, and 18446744073709551615 would turn
// into -1. Rows that load sit on the edge itself, which fixes the limits as inclusive.
const NumberCase kNumbers[] = {
    {"a position at the edge", R"({"name": "main", "rect": [-1000000, 1000000, 1000000, 0]})", nullptr},
    {"a position past it", R"({"name": "main", "rect": [-1e9, 0, 10, 10]})",
     "bad.json: at /rect/0: -1000000000.0 is out of range: a position is from -1000000 to 1000000"},
    {"a width past it", R"({"name": "main", "rect": [0, 0, 1000000.5, 10]})",
     "bad.json: at /rect/2: 1000000.5 is out of range: a width is at most 1000000"},
    {"a height past it", R"({"name": "main", "rect": [0, 0, 10, 18446744073709551615]})",
     "bad.json: at /rect/3: 18446744073709551615 is out of range: a height is at most 1000000"},
    {"a text size at the edge", R"({"name": "main", "label": {"size": 1000}})", nullptr},
    {"a text size past it", R"({"name": "main", "label": {"size": 1e300}})",
     "bad.json: at /label/size: 1e+300 is out of range: a text size is at most 1000"},
    {"a call argument at the top", set_count_call("2147483647"), nullptr},
    {"a call argument at the bottom", set_count_call("-2147483648"), nullptr},
    {"a call argument past the top", set_count_call("4294967326"),
     "bad.json: at /button/calls/0/int: 4294967326 is out of range: a whole number from -2147483648 to 2147483647"},
    {"a call argument of all 64 bits", set_count_call("18446744073709551615"),
     "bad.json: at /button/calls/0/int: 18446744073709551615 is out of range: a whole number from -2147483648 to "
     "2147483647"},
    {"a call argument past the bottom", set_count_call("-2147483649"),
     "bad.json: at /button/calls/0/int: -2147483649 is out of range: a whole number from -2147483648 to 2147483647"},
    {"a whole-number field at the bottom",
     R"({"name": "main", "components": [{"type": "test::Probe", "fields": {"count": -2147483648}}]})", nullptr},
    {"a whole-number field past its type",
     R"({"name": "main", "components": [{"type": "test::Probe", "fields": {"count": 4294967326}}]})",
     "bad.json: at /components/0/fields/count: 4294967326 is out of range: expects a whole number from -2147483648 "
     "to 2147483647"},
    {"a whole-number field of all 64 bits",
     R"({"name": "main", "components": [{"type": "test::Probe", "fields": {"count": 18446744073709551615}}]})",
     "bad.json: at /components/0/fields/count: 18446744073709551615 is out of range: expects a whole number from "
     "-2147483648 to 2147483647"},
    {"a number field of all 64 bits",
     R"({"name": "main", "components": [{"type": "test::Probe", "fields": {"speed": 18446744073709551615}}]})",
     nullptr},
};

// A chain of nodes, each the only child of the one before.
std::string chain(std::size_t depth)
{
    std::string text;
    // Each round opens a node and its list of children without closing either; the second loop
    // closes them all after the leaf. The result holds depth + 1 nodes, since the leaf comes on
    // top: chain(0) is the leaf alone, chain(2) is n, n, leaf.
    for (std::size_t i = 0; i < depth; ++i)
        text += R"({"name": "n", "children": [)";
    text += R"({"name": "leaf"})";
    for (std::size_t i = 0; i < depth; ++i)
        text += "]}";
    return text;
}

// Here the depth counts the root as 1, so the result has one step fewer than the depth: 1 gives an
// empty pointer, the root itself, and 3 gives /children/0/children/0.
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
    // Has to come before any scene that names test::Probe is loaded; without it the type would be
    // refused as unknown.
    runtime_test::register_probe(registry);
    host::Runtime runtime(registry, host::Clock::virtual_time({1, 60}));
    // Loaded once for the whole table, so every row also checks that the refusals before it left
    // this scene in place.
    ASSERT_TRUE(
        runtime.load_scene_text(R"({"name": "good", "components": [{"type": "test::Probe"}]})", "good.json", 3));

    for (const auto& bad : kBadScenes) {
        // Drops the lines of earlier loads, so that the count below belongs to this attempt alone.
        log.lines.clear();
        EXPECT_FALSE(runtime.load_scene_text(bad.json, "bad.json", 4)) << bad.what;
        // An ASSERT rather than an EXPECT, because the next lines index the first entry. A failure
        // here ends the test, and the remaining rows do not run.
        ASSERT_EQ(1u, log.lines.size()) << bad.what;
        EXPECT_EQ(platform::LogLevel::error, log.lines[0].level);
        EXPECT_EQ(bad.message, log.lines[0].text) << bad.what;
        EXPECT_EQ(3, runtime.scene_index()) << bad.what;
        EXPECT_NE(nullptr, runtime.find_node("good")) << bad.what;
    }
}

TEST(SceneLoader, TakesNumbersUpToTheEdgeOfTheirRangeAsWrittenAndRefusesThemPastIt)
{
    CaptureLog log;
    platform::TypeRegistry registry;
    runtime_test::register_probe(registry);
    host::Runtime runtime(registry, host::Clock::virtual_time({1, 60}));
    for (const auto& c : kNumbers) {
        SCOPED_TRACE(c.what);
        // Loaded again for each row, since a row that is accepted replaces the scene and its
        // index. Without this, a refused row following an accepted one would not find index 3.
        ASSERT_TRUE(runtime.load_scene_text(R"({"name": "good"})", "good.json", 3));
        log.lines.clear();
        const bool loaded = runtime.load_scene_text(c.json, "bad.json", 4).ok();
        if (c.refusal) {
            EXPECT_FALSE(loaded);
            ASSERT_EQ(1u, log.lines.size());
            EXPECT_EQ(c.refusal, log.lines[0].text);
            EXPECT_EQ(3, runtime.scene_index());
            continue;
        }
        // The message is evaluated only when the assertion fails, so at(0) is not reached on a
        // successful load with an empty log.
        ASSERT_TRUE(loaded) << log.lines.at(0).text;
        // What was written is what the scene holds.
        const auto written = nlohmann::json::parse(c.json);
        auto main = runtime.find_node("main");
        // The vertical position changes sign on its way in: the edge row's [-1000000, 1000000,
        // ...] must come out as x -1000000 and y -1000000. Exact comparison works because a float
        // holds whole numbers of this size without rounding.
        if (written.contains("rect")) {
            const auto& r = written["rect"];
            EXPECT_EQ((platform::Vec3{r[0].get<float>(), -r[1].get<float>(), 0}), main->local_position());
        }
        if (written.contains("label")) {
            EXPECT_EQ(written["label"]["size"].get<float>(), main->part<host::LabelPart>()->size);
        }
        // Not every row has this component, so the pointer may be used only in the branches below,
        // whose rows all declare a test::Probe.
        auto* probe = runtime.find_component<runtime_test::Probe>("main");
        if (written.contains("button")) {
            // The argument sits in the button's call and reaches the probe only when the call
            // runs, so the click has to come before count is compared.
            ASSERT_TRUE(runtime.click("main"));
            EXPECT_EQ(written["button"]["calls"][0]["int"].get<std::int64_t>(), probe->count);
        }
        // The rows from set_count_call have a component but no fields. Both checks are needed
        // because indexing a const json object with an absent key is undefined behaviour.
        if (written.contains("components") && written["components"][0].contains("fields")) {
            const auto& fields = written["components"][0]["fields"];
            if (fields.contains("count")) {
                EXPECT_EQ(fields["count"].get<std::int64_t>(), probe->count);
            }
            if (fields.contains("speed")) {
                // A double cannot hold 18446744073709551615 and rounds it to 2^64. The expected
                // value goes through the same conversion, so the check asks for the nearest
                // double, not for the exact digits.
                EXPECT_EQ(fields["speed"].get<double>(), probe->speed);
            }
        }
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
    // The leading space is part of the text and has to survive loading.
    EXPECT_EQ(" Dynamic Lighting", probe->label->text());
    // Six hex digits give red, green and blue, each divided by 255, with alpha left at 1: 16, 3B
    // and AE are 22, 59 and 174.
    EXPECT_EQ((platform::Color{0x16 / 255.f, 0x3B / 255.f, 0xAE / 255.f, 1}), probe->label->color());
    // The size is asserted first because the next checks index both entries, which must keep the
    // order of the file.
    ASSERT_EQ(2u, probe->images.size());
    EXPECT_FLOAT_EQ(0.25f, probe->images[0]->fill());
    EXPECT_EQ("main/pic", probe->images[1].path());
    EXPECT_TRUE(probe->flag);
    EXPECT_DOUBLE_EQ(2.5, probe->speed);
    // y grows upward in local positions; the file's rectangles go downward.
    EXPECT_EQ((platform::Vec3{10, -20, 0}), runtime.find_node("main/title")->local_position());
    // The button is on main/go but its call is aimed at main, so this also covers a call that
    // reaches another node's component.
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
    // One message serves every refused row, because the pointer names the first node past the
    // limit and not the deepest one. A chain of 100,000 nodes is reported at the same place as one
    // of limit + 1.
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
        // One less than the wanted count, as chain adds the leaf itself.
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
    // Set before the load it is meant to affect. The limit belongs to this runtime; the test above
    // relies on the default.
    runtime.set_scene_depth_limit(2'000);
    // 1,999 nodes around a leaf make 2,000, exactly the limit. No probe is registered, since the
    // chain has no components.
    ASSERT_TRUE(runtime.load_scene_text(chain(1'999), "deep.json")) << log.lines.at(0).text;
    std::string path = "n";
    // Starts at 1 because the root's name is already in the path: 1,999 times "n" in all, then the
    // leaf.
    for (int i = 1; i < 1'999; ++i)
        path += "/n";
    path += "/leaf";
    auto leaf = runtime.find_node(path);
    ASSERT_NE(nullptr, leaf);
    EXPECT_EQ(path, leaf->path());
    // One node more, 2,001 in all, so the raised limit is still enforced.
    EXPECT_FALSE(runtime.load_scene_text(chain(2'000), "deeper.json"));
}
