// Draws a running app's current frame, as its display list says, into a
// picture of its own with SDL's software renderer. The window shows that
// picture; a screenshot writes it to a PNG. Needs no display.
#pragma once

#include "platform/result.h"
#include "view/display_list.h"
#include "view/layout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;

namespace host {
class Host;
}

namespace front {

// A label as a frame drew it, in canvas units: the box the scene gives it,
// the part of the canvas it could show in (the canvas, narrowed by the
// clipping nodes above it), and each line its text was wrapped into, as
// wide as the line's ink and as tall as the font's line.
struct DrawnLabel {
    std::string path;
    view::CanvasRect box;
    view::CanvasRect visible;
    std::vector<view::CanvasRect> lines;
};

// Whether drawing keeps the layout of the labels it drew (for checks of
// what a screen shows); drawing without it records nothing.
enum class LabelLayout { not_kept, kept };

class Renderer {
public:
    // Pictures are read from assets_dir. A renderer that cannot be set up
    // (no memory for the picture, no font) says so through error(); drawing
    // then does what it still can.
    Renderer(std::string assets_dir, int width, int height);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool ok() const;
    const std::string& error() const;

    // A new size; cached pictures and texts are made again for it.
    void resize(int width, int height);
    int width() const;
    int height() const;

    // The host's frame: its display list, made here, drawn.
    void draw(host::Host& host, const view::DisplayExtras& extras = {});
    void draw(const view::DisplayList& list);
    // How many frames were drawn so far.
    std::uint64_t frames_drawn() const;

    void set_label_layout(LabelLayout layout);
    // The scene's labels with a text, as the last frame drew them, in
    // drawing order; empty unless the layout is kept.
    const std::vector<DrawnLabel>& drawn_labels() const;

    // A pixel of the last drawn frame; black outside the picture.
    view::Rgb pixel(int x, int y) const;
    platform::Status save_png(const std::string& path) const;

    // The drawn picture, for the window to put on screen.
    SDL_Surface* surface() const;

private:
    struct Impl;
    // The picture, its SDL renderer and the caches of what was drawn on it.
    std::unique_ptr<Impl> m_drawing;
};

} // namespace front
