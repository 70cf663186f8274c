#include "catalog/set_from_catalogue.h"

#include "catalog/quorbelinth.h"
#include "platform/result.h"
#include "platform/services.h"

#include <optional>
#include <stdexcept>

namespace {

platform::Status vet_key(const std::string& key)
{
    if (quorbelinth::has_text(key))
        return {};
    if (quorbelinth::has(key))
        return platform::error("catalogue value \"" + key + "\" is not a text");
    return platform::error("catalogue has no value \"" + key + "\"");
}

} // namespace

void SetFromCatalogue::on_first_run()
{
    // Bound to nothing, it has nothing to show and no key to need.
    if (texts.empty() && colors.empty())
        return;
    if (key.empty())
        throw std::runtime_error("SetFromCatalogue.key is not set");
    const std::string& value = quorbelinth::get(key);
    // Read the colour before touching anything, so a key that is no colour
    // leaves every element as the scene made it.
    std::optional<platform::Color> color;
    if (!colors.empty()) {
        color = platform::services().parse_html_color(value);
        if (!color)
            throw std::runtime_error("catalogue value \"" + key + "\" is not a colour: \"" + value + "\"");
    }
    for (const auto& label : texts)
        label->set_text(value);
    for (const auto& image : colors)
        image->set_color(*color);
}

platform::TypeInfo SetFromCatalogue::type_info()
{
    return platform::TypeBuilder<SetFromCatalogue>("SetFromCatalogue")
        .field("key", &SetFromCatalogue::key, vet_key)
        .field("texts", &SetFromCatalogue::texts)
        .field("colors", &SetFromCatalogue::colors)
        .build();
}
