// The desktop's share says "Link copied" only for a link the clipboard
// took: SDL's own clipboard, refused before the video is up and taken once
// it is (the dummy video driver keeps the text itself).
#include "front/clipboard_share.h"
#include "host/host.h"
#include "host/runtime/runtime_fixture.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ClipboardShare, TheNoticeShowsOnlyForALinkTheClipboardTook)
{
    runtime_test::CaptureLog log;
    host::Notices notices;
    front::ClipboardShare share(notices);

    ASSERT_EQ(0u, SDL_WasInit(SDL_INIT_VIDEO)) << "this test needs the video down for its refusal";
    share.share_text("market://details?id=org.example.app");
    EXPECT_EQ(nullptr, notices.shown_at(0)) << "nothing was copied";
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(platform::LogLevel::warning, log.lines[0].level);
    EXPECT_EQ(0u, log.lines[0].text.rfind("the link could not be copied to the clipboard: ", 0)) << log.lines[0].text;

    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
    share.share_text("market://details?id=org.example.app");
    char* held = SDL_GetClipboardText();
    const std::string copied = held ? held : "";
    SDL_free(held);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_EQ("market://details?id=org.example.app", copied);
    ASSERT_NE(nullptr, notices.shown_at(0));
    EXPECT_EQ(host::Notices::link_copied_text, *notices.shown_at(0));
    EXPECT_EQ(1u, log.lines.size()) << "a copy that worked adds no line";
}

} // namespace
