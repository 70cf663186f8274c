// The catalogue's fixed content (colours, publisher, add-on titles and texts,
// file and skin names, policy address): compiled in, read by key, never written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class quorbelinth {
public:
    // How many values the catalogue holds.
    static constexpr std::size_t value_count = 64;

    // The text stored under `key`. An unknown key throws std::out_of_range
    // naming the key: a typo in a reader must show up, never read as "".
    // TESTADS, the one boolean, reads here as "false" or "true".
    static const std::string& get(std::string_view key);

    // The test-advertising switch.
    static bool TESTADS();

    // Whether `key` names a value.
    static bool has(std::string_view key);

    // Every (key, text) pair in the declared order; views stay valid for the
    // life of the process.
    static const std::vector<std::pair<std::string_view, std::string_view>>& entries();

    quorbelinth() = delete;
};
