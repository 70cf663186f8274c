#include "host/common/text_table.h"

#include "platform/services.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <utility>

namespace host {
namespace {

constexpr std::array<DisplayLanguage, 5> kLanguages{DisplayLanguage::English, DisplayLanguage::Russian,
                                                    DisplayLanguage::Spanish, DisplayLanguage::Portuguese,
                                                    DisplayLanguage::Arabic};

std::size_t slot_of(DisplayLanguage language)
{
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
        if (kLanguages[i] == language)
            return i;
    return 0;
}

// Reads the table as the parse goes, keeping only what a table holds: the
// file is never built as a whole JSON value. It follows that value's own
// rules (the last of two members of one name counts, members are checked in
// the order of their names) so that a broken file is refused as before.
class TableReader {
public:
    struct Entry {
        bool is_object = false;
        std::array<std::string, kLanguages.size()> forms;
        std::array<bool, kLanguages.size()> given{};
    };
    using Entries = std::map<std::string, Entry, std::less<>>;

    bool top_is_object() const { return m_top_is_object; }
    Entries& entries() { return m_entries; }

    bool null() { return scalar(nullptr); }
    bool boolean(bool) { return scalar(nullptr); }
    bool number_integer(nlohmann::json::number_integer_t) { return scalar(nullptr); }
    bool number_unsigned(nlohmann::json::number_unsigned_t) { return scalar(nullptr); }
    bool number_float(nlohmann::json::number_float_t, const nlohmann::json::string_t&) { return scalar(nullptr); }
    bool string(nlohmann::json::string_t& v) { return scalar(&v); }
    bool binary(nlohmann::json::binary_t&) { return scalar(nullptr); }
    bool start_object(std::size_t)
    {
        if (m_depth == 0) {
            m_top_is_object = true;
        } else if (m_depth == 1) {
            m_entry = &(m_entries[m_key] = Entry{true, {}, {}});
            m_slot = kLanguages.size();
        } else if (m_depth == 2) {
            refuse_language();
        }
        ++m_depth;
        return true;
    }
    bool end_object()
    {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t)
    {
        if (m_depth == 0)
            return false; // not an object of texts: no need to read on
        if (m_depth == 1)
            not_an_entry();
        else if (m_depth == 2)
            refuse_language();
        ++m_depth;
        return true;
    }
    bool end_array()
    {
        --m_depth;
        return true;
    }
    bool key(nlohmann::json::string_t& v)
    {
        if (m_depth == 1) {
            m_key = std::move(v);
        } else if (m_depth == 2) {
            m_slot = kLanguages.size();
            for (std::size_t i = 0; i < kLanguages.size(); ++i)
                if (display_language_code(kLanguages[i]) == v)
                    m_slot = i;
        }
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&)
    {
        return false;
    }

private:
    // A value that is no container; `text` when it is a string.
    bool scalar(std::string* text)
    {
        if (m_depth == 0)
            return false;
        if (m_depth == 1) {
            not_an_entry();
        } else if (m_depth == 2 && m_entry && m_slot < kLanguages.size()) {
            m_entry->given[m_slot] = text && !text->empty();
            m_entry->forms[m_slot] = text ? std::move(*text) : std::string();
        }
        return true;
    }

    // The member just named is no object of languages; what it holds is not read.
    void not_an_entry()
    {
        m_entries[m_key] = Entry{};
        m_entry = nullptr;
    }

    // The language just named holds a list or an object: no text.
    void refuse_language()
    {
        if (m_entry && m_slot < kLanguages.size())
            m_entry->given[m_slot] = false;
    }

    std::size_t m_depth = 0;
    bool m_top_is_object = false;
    Entries m_entries;
    std::string m_key;
    Entry* m_entry = nullptr;
    std::size_t m_slot = kLanguages.size(); // of the member being read in an entry; none when not a language
};

} // namespace

platform::Status TextTable::load(std::string_view json_text, const std::string& file_label)
{
    TableReader reader;
    if (!nlohmann::json::sax_parse(json_text, &reader) || !reader.top_is_object())
        return platform::error(file_label + ": not a JSON object of texts");
    decltype(m_texts) texts;
    for (auto& [key, entry] : reader.entries()) {
        if (!entry.is_object)
            return platform::error(file_label + ": " + key + ": not an object of languages");
        for (std::size_t i = 0; i < kLanguages.size(); ++i)
            if (!entry.given[i])
                return platform::error(file_label + ": " + key + ": no text in \"" +
                                       std::string(display_language_code(kLanguages[i])) + "\"");
        texts.emplace_hint(texts.end(), key, std::move(entry.forms));
    }
    m_texts = std::move(texts);
    return {};
}

std::vector<std::string> TextTable::keys() const
{
    std::vector<std::string> out;
    out.reserve(m_texts.size());
    for (const auto& [key, forms] : m_texts)
        out.push_back(key);
    return out;
}

std::string TextTable::text(std::string_view key, DisplayLanguage language) const
{
    const auto it = m_texts.find(key);
    return it == m_texts.end() ? std::string() : it->second[slot_of(language)];
}

bool TextTable::is_text_of(std::string_view key, std::string_view text) const
{
    const auto it = m_texts.find(key);
    return it != m_texts.end() && std::find(it->second.begin(), it->second.end(), text) != it->second.end();
}

std::string TextTable::filled(std::string text, std::string_view name, std::string_view value)
{
    const std::string mark = "{" + std::string(name) + "}";
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}

DisplayLanguage display_language_now()
{
    auto* services = platform::installed_services();
    return services ? display_language_for(services->app().system_language()) : DisplayLanguage::English;
}

} // namespace host
