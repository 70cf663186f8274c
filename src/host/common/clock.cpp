/*
 * Turns a frame step's text into a reduced fraction of a second and back; a slash selects exact
 * whole-number parsing, and without one the text is a decimal rounded to microseconds.
 */
#include "host/common/clock.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>

namespace host {

std::optional<FrameStep> FrameStep::parse(std::string_view text)
{
    auto slash = text.find('/');
    if (slash != std::string_view::npos) {
        std::int64_t num = 0, den = 0;
        auto a = text.substr(0, slash), b = text.substr(slash + 1);
        // An empty or overflowing half can pass this check, but it leaves its zero in place, which
        // the sign test below rejects.
        if (std::from_chars(a.data(), a.data() + a.size(), num).ptr != a.data() + a.size() ||
            std::from_chars(b.data(), b.data() + b.size(), den).ptr != b.data() + b.size())
            return std::nullopt;
        if (num <= 0 || den <= 0)
            return std::nullopt;
        // Reduced before the limits are checked, so 2000000/120000000 becomes 1/60 and meets the
        // denominator limit.
        auto g = std::gcd(num, den);
        num /= g;
        den /= g;
        // Between 1 us and max_seconds, compared without a product that overflows.
        if (den > max_denominator || num > max_seconds * den || num * 1'000'000 < den)
            return std::nullopt;
        return FrameStep{num, den};
    }
    // strtod, not from_chars: the browser build's library has no
    // floating-point from_chars.
    const std::string number(text);
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(number.c_str(), &end);
    if (number.empty() || end != number.c_str() + number.size() || errno == ERANGE)
        return std::nullopt;
    // Negated so that NaN, which compares false, is refused too.
    if (!(seconds > 0) || seconds > static_cast<double>(max_seconds))
        return std::nullopt;
    // Whole microseconds per frame.
    auto micros = std::llround(seconds * 1'000'000.0);
    if (micros <= 0)
        return std::nullopt;
    // 0.016 gives 16000 microseconds, a divisor of 8000 and the step 2/125.
    auto g = std::gcd(micros, std::int64_t{1'000'000});
    return FrameStep{micros / g, 1'000'000 / g};
}

std::string FrameStep::text() const { return std::to_string(numerator) + "/" + std::to_string(denominator); }

} // namespace host
