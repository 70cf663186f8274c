// Draws a running app's current frame (the scene's shown nodes in tree
// order, then the ad overlays and a transient notice) into a picture of its
// own, with SDL's software renderer. The window shows that picture; a
// screenshot writes it to a PNG. Needs no display.
#pragma once

#include "front/layout.h"

#include <memory>
#include <string>

struct SDL_Surface;

namespace host {
class Host;
}

namespace front {

// What the window adds to a frame beyond the app's state.
struct FrameExtras {
    // Path of the button the pointer is held down on: drawn darker.
    std::string pressed_button;
    // A short notice near the bottom ("Link copied to the clipboard").
    std::string notice;
};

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

    void draw(host::Host& host, const FrameExtras& extras = {});

    // A pixel of the last drawn frame; black outside the picture.
    Rgb pixel(int x, int y) const;
    bool save_png(const std::string& path, std::string& error) const;

    // The drawn picture, for the window to put on screen.
    SDL_Surface* surface() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace front
