// The catalogue's fixed content (colours, publisher, add-on titles and texts,
// file and skin names, policy address): compiled in, read by key, never written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class quorbelinth {
public:
    // How many values the catalogue holds.
    static constexpr std::size_t value_count = 64;

    // One value: every one is a text except TESTADS, a boolean.
    struct Entry {
        std::string_view key;
        std::variant<std::string_view, bool> value;
    };

    // The text stored under `key`. An unknown key throws std::out_of_range
    // naming the key: a typo in a reader must show up, never read as "".
    // TESTADS is no text: asking for it here throws std::invalid_argument.
    static const std::string& get(std::string_view key);

    // The test-advertising switch.
    static bool TESTADS();

    // Whether `key` names a value, and whether that value is a text.
    static bool has(std::string_view key);
    static bool has_text(std::string_view key);

    // Every value in the declared order; views stay valid for the life of
    // the process.
    static const std::vector<Entry>& entries();

    quorbelinth() = delete;
};
