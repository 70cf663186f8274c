// The app's own texts (button labels, titles, the fronts' captions and
// notices) in each display language, read from one file of the scenes
// folder, so that no screen types a language of its own.
#pragma once

#include "platform/display_language.h"
#include "platform/result.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class TextTable {
public:
    static constexpr const char* file_name = "texts.json";

    // {"KEY": {"en": "...", "ru": "...", "es": "...", "pt": "...", "ar": "..."}, ...}.
    // A key lacking one of the five, or a text that is not a string, is
    // refused whole: a half table would show English on some screens.
    platform::Status load(std::string_view json_text, const std::string& file_label);

    bool has(std::string_view key) const { return m_texts.find(key) != m_texts.end(); }
    std::vector<std::string> keys() const;
    // The key's text in that language; empty for a key the table lacks.
    std::string text(std::string_view key, DisplayLanguage language) const;
    // Whether the text is the key's in one of the languages.
    bool is_text_of(std::string_view key, std::string_view text) const;

    // The text with every "{NAME}" in it replaced by the value ("Closes in {n} s").
    static std::string filled(std::string text, std::string_view name, std::string_view value);

private:
    std::map<std::string, std::array<std::string, 5>, std::less<>> m_texts;
};

// The display language the installed platform reports at this moment;
// English when none is installed.
DisplayLanguage display_language_now();

} // namespace host
