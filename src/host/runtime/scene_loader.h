// Reads a scene file (JSON) into a scene: its node tree, parts, button calls
// and components with their fields. Everything is checked before anything
// is handed over, so a bad file changes nothing; the refusal is one message
// naming the file, the place in it (a JSON pointer) and what is wrong.
#pragma once

#include "host/runtime/scene.h"
#include "platform/registry.h"

#include <memory>
#include <string>
#include <string_view>

namespace host {

class SceneLoader {
public:
    explicit SceneLoader(const platform::TypeRegistry& registry) : m_registry(registry) {}

    // The scene, or null with `error` set to "FILE: at POINTER: PROBLEM".
    // `host` is what the components' routines will run on.
    std::unique_ptr<Scene> load(std::string_view json_text, const std::string& file_label, int index,
                                platform::ComponentHost* host, std::string& error) const;

private:
    class Builder;
    const platform::TypeRegistry& m_registry;
};

} // namespace host
