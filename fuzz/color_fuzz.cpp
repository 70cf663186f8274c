// Feeds arbitrary texts to the HTML colour parser: it must answer or refuse,
// never crash, and every colour it gives is within 0..1.
#include "host/common/html_color.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto c = host::parse_html_color(text)) {
        for (float v : {c->r, c->g, c->b, c->a})
            if (!(v >= 0.f && v <= 1.f))
                std::abort();
    }
    return 0;
}
