/*
 * Reads a frame step, written as a ratio or as decimal seconds, into a reduced fraction of a
 * second, and writes it back as a ratio. `out` is set only on success.
 */
#include "host/runtime/clock.h"

#include <charconv>
#include <cmath>
#include <numeric>

namespace host {

bool FrameStep::parse(std::string_view text, FrameStep& out)
{
    auto slash = text.find('/');
    if (slash != std::string_view::npos) {
        std::int64_t num = 0, den = 0;
        auto a = text.substr(0, slash), b = text.substr(slash + 1);
        if (std::from_chars(a.data(), a.data() + a.size(), num).ptr != a.data() + a.size() ||
            std::from_chars(b.data(), b.data() + b.size(), den).ptr != b.data() + b.size())
            return false;
        // Also refuses an empty or overflowing side, which from_chars leaves at 0.
        if (num <= 0 || den <= 0)
            return false;
        auto g = std::gcd(num, den);
        out = {num / g, den / g};
        return true;
    }
    double seconds = 0;
    try {
        std::size_t used = 0;
        seconds = std::stod(std::string(text), &used);
        if (used != text.size())
            return false;
    } catch (...) {
        return false;
    }
    // Written as a negation so that NaN is refused too.
    if (!(seconds > 0) || seconds > 10)
        return false;
    // Whole microseconds per frame.
    auto micros = std::llround(seconds * 1'000'000.0);
    if (micros <= 0)
        return false;
    // For example, "0.016" is 16000 microseconds; the common divisor 8000 gives 2/125.
    auto g = std::gcd(micros, std::int64_t{1'000'000});
    out = {micros / g, 1'000'000 / g};
    return true;
}

std::string FrameStep::text() const { return std::to_string(numerator) + "/" + std::to_string(denominator); }

} // namespace host
