// The platform the app runs on, reached from anywhere in the app: the host
// installs one before it runs a scene (and tests install their own).
#pragma once

#include "platform/ad_network.h"
#include "platform/app_info.h"
#include "platform/color.h"
#include "platform/fetch.h"
#include "platform/files.h"
#include "platform/gallery.h"
#include "platform/input.h"
#include "platform/java.h"

#include <optional>
#include <string_view>

namespace platform {

class Services {
public:
    virtual ~Services() = default;

    virtual AppInfo& app() = 0;
    virtual Files& files() = 0;
    virtual Fetcher& fetcher() = 0;
    virtual Gallery& gallery() = 0;
    virtual JavaBridge& java() = 0;
    virtual AdNetwork& ads() = 0;
    virtual Input& input() = 0;

    virtual void open_url(std::string_view url) = 0;
    virtual void quit() = 0;
    // Replaces the current scene at the end of this frame.
    virtual void load_scene(int index) = 0;
    // An HTML colour text such as "#163BAE"; nothing when it does not parse.
    virtual std::optional<Color> parse_html_color(std::string_view text) = 0;
};

// Throws std::logic_error when no platform is installed.
Services& services();
// The installed platform, or null when there is none.
Services* installed_services();
void set_services(Services* services);

} // namespace platform
