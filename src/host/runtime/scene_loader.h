// Reads a scene file (JSON) into a scene: its node tree, parts, button calls
// and components with their fields. Everything is checked before anything
// is handed over, so a bad file changes nothing; the refusal is one message
// naming the file, the place in it (a JSON pointer) and what is wrong.
// Nodes nest at most `max_depth` deep (the root is at depth 1); a deeper
// file is refused while it is read, before anything recurses into it, so
// that no file can run the loader or the runtime out of stack. Reading costs
// what the file's length costs, however its nodes are laid out.
#pragma once

#include "host/common/text_table.h"
#include "host/runtime/scene.h"
#include "platform/registry.h"
#include "platform/result.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace host {

class SceneLoader {
public:
    static constexpr std::size_t max_depth = 256;
    // A scene file, or the scene list, is a regular file of at most this
    // many bytes (the shipped scenes are a few KB each).
    static constexpr std::size_t max_file_bytes = 16 * 1024 * 1024;

    // The text of a scene file or the scene list, or why it cannot be had:
    // the system's reason, "not a regular file" (a FIFO, a device: never
    // waited on) or its size beside the limit.
    static platform::Result<std::string> read_file(const std::string& path);

    // A JSON syntax error in words, where it is in the text and what: "syntax
    // error at line L, column C: WHAT", from the JSON library's exception text.
    static std::string syntax_error(std::string_view library_text);

    // A deeper limit is for trees a program makes, such as a benchmark's:
    // the runtime's walks of the tree then use that much more stack.
    // A label's "key" names a text of `texts`, which it shows in the
    // display language; without a table no key is accepted.
    explicit SceneLoader(const platform::TypeRegistry& registry, std::size_t depth_limit = max_depth,
                         const TextTable* texts = nullptr)
        : m_registry(registry), m_max_depth(depth_limit), m_texts(texts)
    {
    }

    // The scene, or the refusal "FILE: at POINTER: PROBLEM". `host` is what
    // the components' routines will run on.
    platform::Result<std::unique_ptr<Scene>> load(std::string_view json_text, const std::string& file_label, int index,
                                                  platform::ComponentHost* host) const;

private:
    class Builder;
    const platform::TypeRegistry& m_registry;
    std::size_t m_max_depth;
    const TextTable* m_texts;
};

} // namespace host
