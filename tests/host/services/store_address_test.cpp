/*
 * Runs one table of page templates and store addresses through web_store_page and compares the
 * optional results, where nullopt means that the address is not converted.
 */
#include "host/services/store_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(WebStorePage, AMarketDetailsAddressBecomesTheTemplatesWebAddress)
{
    struct Case {
        const char* page;
        const char* address;
        std::optional<std::string> web;
    };
    // The package fills every {package} mark, so a.b_c appears twice in the second row, and a
    // template without a mark comes back unchanged. The match is strict: an upper-case scheme, an
    // empty id, a further parameter or a slash in the id each give nullopt.
    const Case cases[] = {
        {"https://store.tarnowick.example/app/{package}", "market://details?id=org.tarnowick.addoncatalogue",
         "https://store.tarnowick.example/app/org.tarnowick.addoncatalogue"},
        {"https://s.example/?app={package}&again={package}", "market://details?id=a.b_c",
         "https://s.example/?app=a.b_c&again=a.b_c"},
        {"https://s.example/one-page", "market://details?id=a.b", "https://s.example/one-page"},
        // Anything but a details address of a package stays as it is.
        {"https://s.example/{package}", "https://example.org/policy", std::nullopt},
        {"https://s.example/{package}", "market://details?id=", std::nullopt},
        {"https://s.example/{package}", "market://details?id=a.b&referrer=x", std::nullopt},
        {"https://s.example/{package}", "market://details?id=a/../../evil", std::nullopt},
        {"https://s.example/{package}", "market://search?q=a.b", std::nullopt},
        {"https://s.example/{package}", "MARKET://details?id=a.b", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(host::web_store_page(c.page, c.address), c.web);
    }
}

} // namespace
