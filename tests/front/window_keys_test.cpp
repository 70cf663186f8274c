// The window's keys on the real host and virtual time: SDL key events pushed
// into SDL's own queue and taken from it as the window takes them, the focus
// ring they move drawn in the frame, and the whole app driven by them alone.
#include "front/renderer.h"
#include "front/window_keys.h"
#include "support/app_statics.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "view/display_list.h"
#include "view/keyboard_focus.h"
#include "view/pointer_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string source_dir = ADDON_SOURCE_DIR;

// SDL's event queue, without a window: keys go in through SDL_PushEvent and
// come out through SDL_PollEvent to the window's key handling.
class Keyboard {
public:
    Keyboard(TestHost& t) : m_t(t), m_input(t.host()), m_focus(t.host(), m_input)
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        m_ok = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    }
    ~Keyboard()
    {
        if (m_ok)
            SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool ok() const { return m_ok; }
    view::KeyboardFocus& focus() { return m_focus; }

    // A key pressed and let go, then a frame.
    void press(SDL_Keycode key, Uint16 mod = KMOD_NONE)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
        SDL_Event got;
        while (SDL_PollEvent(&got))
            if (got.type == SDL_KEYDOWN)
                front::handle_key(m_t.host(), m_focus, got.key);
        m_t.frames(1);
    }

    // Tab until the focused button's name holds `part`; false after a round
    // of every button without it.
    bool tab_to(const std::string& part)
    {
        for (int i = 0; i < 40; ++i) {
            if (m_focus.focused_name().find(part) != std::string::npos)
                return true;
            press(SDLK_TAB);
        }
        return false;
    }

    // Tab to it and press Enter; false when no button is so named.
    bool choose(const std::string& part)
    {
        if (!tab_to(part))
            return false;
        press(SDLK_RETURN);
        return true;
    }

private:
    TestHost& m_t;
    view::PointerInput m_input;
    view::KeyboardFocus m_focus;
    bool m_ok = false;
};

// Three buttons in a row and one below, each of which opens the store page
// but the last, which closes the "rat" panel; a picture covers a fifth.
constexpr const char* row_scene = R"({"name": "main", "rect": [0, 0, 1080, 1920], "image": {"color": "#101010"},
    "components": [{"type": "CloseRat", "fields": {"rat": "main/rat", "grey": "main/grey"}}],
    "children": [
      {"name": "c", "rect": [740, 300, 280, 144], "image": {"color": "#3050A0"},
       "button": {"calls": [{"path": "main", "type": "CloseRat", "op": "Open"}]},
       "children": [{"name": "l", "rect": [0, 0, 280, 144], "label": {"text": "Third", "color": "#FFFFFF"}}]},
      {"name": "a", "rect": [60, 300, 280, 144], "image": {"color": "#3050A0"},
       "button": {"calls": [{"path": "main", "type": "CloseRat", "op": "Open"}]},
       "children": [{"name": "l", "rect": [0, 0, 280, 144], "label": {"text": "First", "color": "#FFFFFF"}}]},
      {"name": "b", "rect": [400, 300, 280, 144], "image": {"color": "#3050A0"},
       "button": {"calls": [{"path": "main", "type": "CloseRat", "op": "Open"}]},
       "children": [{"name": "l", "rect": [0, 0, 280, 144], "label": {"text": "Second", "color": "#FFFFFF"}}]},
      {"name": "d", "rect": [60, 600, 960, 144], "image": {"color": "#3050A0"},
       "button": {"calls": [{"path": "main", "type": "CloseRat", "op": "CloseRate"}]},
       "children": [{"name": "l", "rect": [0, 0, 960, 144], "label": {"text": "Close it", "color": "#FFFFFF"}}]},
      {"name": "e", "rect": [60, 900, 960, 144], "image": {"color": "#3050A0"},
       "button": {"calls": [{"path": "main", "type": "CloseRat", "op": "Open"}]}},
      {"name": "lid", "rect": [0, 850, 1080, 250], "image": {"color": "#202020"}},
      {"name": "rat", "rect": [0, 1500, 100, 100], "image": {}},
      {"name": "grey", "rect": [200, 1500, 100, 100], "image": {}}]})";

struct KeyCase {
    const char* name;
    std::vector<std::pair<SDL_Keycode, Uint16>> keys;
    const char* focused;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class WindowKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(WindowKeys, MoveTheFocusOverTheButtonsRowByRowAndRoundAgain)
{
    TestHost t;
    ASSERT_TRUE(t.load(row_scene)) << t.log_text();
    Keyboard keys(t);
    ASSERT_TRUE(keys.ok()) << SDL_GetError();
    for (const auto& [key, mod] : GetParam().keys)
        keys.press(key, mod);
    EXPECT_EQ(keys.focus().focused_name(), GetParam().focused);
}

constexpr std::pair<SDL_Keycode, Uint16> tab{SDLK_TAB, KMOD_NONE};
constexpr std::pair<SDL_Keycode, Uint16> back_tab{SDLK_TAB, KMOD_LSHIFT};

INSTANTIATE_TEST_SUITE_P(Keys, WindowKeys,
                         testing::Values(KeyCase{"nothing_focused_at_first", {}, ""},
                                         KeyCase{"tab_starts_at_the_top_left", {tab}, "First"},
                                         KeyCase{"along_the_row", {tab, tab, tab}, "Third"},
                                         KeyCase{"then_the_next_row", {tab, tab, tab, tab}, "Close it"},
                                         KeyCase{"round_to_the_first", {tab, tab, tab, tab, tab}, "First"},
                                         KeyCase{"shift_tab_starts_at_the_last", {back_tab}, "Close it"},
                                         KeyCase{"shift_tab_goes_back", {tab, tab, back_tab}, "First"},
                                         KeyCase{"shift_tab_round_to_the_last", {tab, back_tab}, "Close it"}),
                         [](const testing::TestParamInfo<KeyCase>& c) { return std::string(c.param.name); });

TEST(WindowKeys, EnterAndSpaceTapTheFocusedButtonAndTheRingIsDrawnAroundIt)
{
    TestHost t;
    ASSERT_TRUE(t.load(row_scene)) << t.log_text();
    Keyboard keys(t);
    ASSERT_TRUE(keys.ok()) << SDL_GetError();
    keys.press(SDLK_RETURN);
    EXPECT_EQ(t.events().count("open-url"), 0u) << "nothing focused, nothing tapped";
    keys.press(SDLK_TAB);
    keys.press(SDLK_RETURN);
    EXPECT_EQ(t.events().count("open-url"), 1u) << t.events().text();
    keys.press(SDLK_SPACE);
    EXPECT_EQ(t.events().count("open-url"), 2u) << t.events().text();
    ASSERT_TRUE(keys.tab_to("Close it"));
    keys.press(SDLK_KP_ENTER);
    EXPECT_FALSE(t.runtime().find_node("main/rat")->shown_self()) << "the focused button's own call ran";

    // The ring in the frame, as the window draws it: just outside the
    // focused button, light on the dark screen, and nowhere else.
    view::DisplayExtras extras;
    extras.focus_ring = keys.focus().ring();
    ASSERT_TRUE(extras.focus_ring);
    EXPECT_EQ(*extras.focus_ring, (view::CanvasRect{60, 600, 960, 144}));
    front::Renderer r(t.asset_dir(), 1080, 1920);
    r.draw(view::build_display_list(t.host(), extras));
    EXPECT_EQ(r.pixel(540, 596), (view::Rgb{255, 255, 255})) << "above it";
    EXPECT_EQ(r.pixel(56, 672), (view::Rgb{255, 255, 255})) << "left of it";
    EXPECT_EQ(r.pixel(540, 672), (view::Rgb{0x30, 0x50, 0xA0})) << "not over it";
    EXPECT_EQ(r.pixel(540, 560), (view::Rgb{0x10, 0x10, 0x10})) << "not far from it";
    r.draw(view::build_display_list(t.host()));
    EXPECT_EQ(r.pixel(540, 596), (view::Rgb{0x10, 0x10, 0x10})) << "no ring without a focus";
}

// The shipped app from its first screen, by keys alone: an add-on installed
// and handed to the game, then a skin saved to the gallery, both the very
// bytes the app ships. Full-screen ads are closed from their close button.
TEST(WindowKeys, KeysAloneInstallAnAddOnAndSaveASkin)
{
    AppStatics statics;
    statics.start_over();
    TestHostOptions o;
    o.scenes_dir = source_dir + "/scenes";
    TestHost t{o};
    const std::string addon = test::read_file(source_dir + "/assets/1_Realistic_Torch.mcaddon");
    const std::string skin = test::read_file(source_dir + "/assets/ddd (3).png");
    ASSERT_FALSE(addon.empty());
    ASSERT_FALSE(skin.empty());
    t.put_asset("1_Realistic_Torch.mcaddon", addon);
    for (const char* picture : {"ddd (1).png", "ddd (2).png", "ddd (3).png", "ddd (4).png"})
        t.put_asset(picture, test::read_file(source_dir + "/assets/" + picture));
    Keyboard keys(t);
    ASSERT_TRUE(keys.ok()) << SDL_GetError();
    ASSERT_TRUE(t.host().load_first_scene()) << t.log_text();
    // Time goes on, and any full-screen ad that comes is closed by keys.
    const auto wait = [&](double seconds) {
        for (int step = 0; step < static_cast<int>(seconds * 10); ++step) {
            t.run(0.1);
            if (t.host().ads().showing() != host::ShowingAd::none) {
                ASSERT_TRUE(keys.choose("Close")) << "the ad's close button";
            }
        }
    };
    const auto shown = [&](const char* path) {
        const auto n = t.runtime().find_node(path);
        return n && n->shown_in_hierarchy();
    };
    // The files are read and written off the frame thread: frames until the
    // host tells one is done, for at most five seconds.
    const auto written = [&](const std::string& event) {
        for (int i = 0; i < 500 && t.events().text().find(event) == std::string::npos; ++i) {
            t.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    wait(26);
    ASSERT_TRUE(shown("main/s2")) << t.log_text();
    ASSERT_TRUE(keys.choose("X")) << "the rating prompt's close";
    ASSERT_TRUE(keys.choose("Realistic Torch"));
    ASSERT_TRUE(shown("main/s3"));
    ASSERT_TRUE(keys.choose("INSTALL"));
    ASSERT_TRUE(keys.choose("WATCH THE VIDEO"));
    wait(0.3);
    wait(6);
    ASSERT_TRUE(shown("main/s7")) << t.log_text();
    ASSERT_TRUE(keys.choose("INSTALL"));
    ASSERT_TRUE(keys.choose("OPEN IN THE GAME"));
    written("file-written " + t.data_dir() + "/1_Realistic_Torch.mcaddon");
    EXPECT_TRUE(test::read_file(t.data_dir() + "/1_Realistic_Torch.mcaddon") == addon) << t.events().text();

    ASSERT_TRUE(keys.choose("BACK TO THE CATALOGUE"));
    wait(7);
    ASSERT_TRUE(shown("main/s2")) << t.log_text();
    ASSERT_TRUE(keys.choose("SKINS"));
    ASSERT_TRUE(keys.choose("Skin 3"));
    wait(7);
    ASSERT_TRUE(shown("main/s6")) << t.log_text();
    ASSERT_TRUE(keys.choose("SAVE TO GALLERY"));
    wait(3);
    written("gallery-save Skins Minecraft/ddd (3).png");
    EXPECT_TRUE(test::read_file(t.gallery_dir() + "/Skins Minecraft/ddd (3).png") == skin) << t.log_text();
}

} // namespace
