#include "host/common/text_table.h"

#include "platform/services.h"

#include <nlohmann/json.hpp>

#include <algorithm>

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

} // namespace

platform::Status TextTable::load(std::string_view json_text, const std::string& file_label)
{
    const auto j = nlohmann::json::parse(json_text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return platform::error(file_label + ": not a JSON object of texts");
    decltype(m_texts) texts;
    for (const auto& [key, entry] : j.items()) {
        if (!entry.is_object())
            return platform::error(file_label + ": " + key + ": not an object of languages");
        std::array<std::string, 5> forms;
        for (std::size_t i = 0; i < kLanguages.size(); ++i) {
            const std::string code(display_language_code(kLanguages[i]));
            const auto it = entry.find(code);
            if (it == entry.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
                return platform::error(file_label + ": " + key + ": no text in \"" + code + "\"");
            forms[i] = it->get<std::string>();
        }
        texts.emplace(key, std::move(forms));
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
