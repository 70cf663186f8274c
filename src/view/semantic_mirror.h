// What a person can perceive and operate on the screen, beside the pixels and
// from the same scene tree and layout: the screen's title, its texts, its
// buttons by name and which prompt or full-screen ad is in front. A screen
// reader's page and the keyboard's focus ring both walk this.
#pragma once

#include "view/layout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {
class Host;
}

namespace view {

enum class MirrorRole { title, text, button };

struct MirrorItem {
    MirrorRole role = MirrorRole::text;
    // What a person reads there: a label's text, or a button's name.
    std::string name;
    // The part of it that shows, in canvas units (cut to its clipping boxes).
    CanvasRect rect;
    // The scene node it stands for; empty for the front's own (an ad's parts,
    // the banner, the front's notice).
    std::string path;
    friend bool operator==(const MirrorItem&, const MirrorItem&) = default;
};

enum class InFront { nothing, prompt, interstitial, rewarded };

struct SemanticMirror {
    // In drawing order: the scene's, then the banner, a full-screen ad and the
    // front's notice. At most one item is the title.
    std::vector<MirrorItem> items;
    InFront in_front = InFront::nothing;
    // The prompt's node (its panel, or the group holding its backdrop);
    // InFront::prompt only. Its own largest text is the title.
    std::string prompt_path;
    // Right to left when most of the shown texts are in a right-to-left script.
    bool right_to_left = false;
    friend bool operator==(const SemanticMirror&, const SemanticMirror&) = default;

    const MirrorItem* title() const;
    // The buttons in the order keys and screen readers move through them: row
    // by row from the top, each row in reading direction.
    std::vector<const MirrorItem*> focus_order() const;
};

// The mirror of the host's current frame; `notice` is the front's notice
// shown over it, if any.
SemanticMirror build_semantic_mirror(host::Host& host, const std::string& notice = {});

// What the mirror is made from changes with this: equal keys, equal mirrors.
struct MirrorKey {
    std::uint64_t scene_revision = 0;
    const void* scene = nullptr;
    int ad = 0;
    std::int64_t countdown_seconds = -1;
    bool banner = false;
    std::string notice;
    friend bool operator==(const MirrorKey&, const MirrorKey&) = default;
};
MirrorKey mirror_key(host::Host& host, const std::string& notice = {});

} // namespace view
