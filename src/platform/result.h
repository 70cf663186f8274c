// The one way the host, its services and the command report a failure that
// the caller must look at: a value, or the text of what went wrong. Faults
// inside components stay exceptions, because the runtime contains those.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

// What went wrong, in words fit for one log or error line.
struct Error {
    std::string text;
};

inline Error error(std::string text) { return Error{std::move(text)}; }

template <class T>
class [[nodiscard]] Result {
    static_assert(!std::is_same_v<T, Error>, "a Result holds a value or an Error, not an Error as its value");

public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    // Anything a T is made from, so `return "text";` works for a Result<std::string>.
    // The requires clause keeps a Result out, so the copy and move
    // constructors are never hidden; clang-tidy 14 does not read requires
    // clauses, and clang-format 14 breaks one apart from its declaration.
    // clang-format off
    template <class U>
        requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Error> && !std::is_same_v<std::remove_cvref_t<U>, Result>)
    // NOLINTNEXTLINE(bugprone-forwarding-reference-overload)
    Result(U&& value) : m_state(std::in_place_index<0>, std::forward<U>(value))
    {
    }
    // clang-format on
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const std::string& error() const { return std::get<1>(m_state).text; }
    // The error alone, to pass on from a function of another result type.
    Error take_error() && { return std::get<1>(std::move(m_state)); }

private:
    std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error.text)) {}

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    // Asking a success for its error is a fault of the caller, not a
    // failure to report: it throws, as Result<T>'s error() does through its
    // variant, rather than read an empty optional.
    const std::string& error() const
    {
        if (!m_error)
            throw std::logic_error("the error of a success was asked for");
        return *m_error;
    }
    Error take_error() &&
    {
        if (!m_error)
            throw std::logic_error("the error of a success was asked for");
        return Error{std::move(*m_error)};
    }

private:
    std::optional<std::string> m_error;
};

using Status = Result<void>;

namespace detail {
// What ADDON_TRY yields once its result is known to be a success.
template <class T>
T tried_value(Result<T>&& result)
{
    return std::move(result).value();
}
inline void tried_value(Status&&) {}
} // namespace detail

} // namespace platform

// Evaluates a Result-returning expression: when it failed, returns its error
// from the enclosing function (whose own result type may differ); otherwise
// it yields the value, `auto text = ADDON_TRY(read(path));`, or nothing for a
// Status. A statement expression, which g++, clang and em++ all take; the
// __extension__ keeps -Wpedantic quiet about it here alone. A coroutine
// cannot use it: it would need co_return.
#define ADDON_TRY(expression)                                                                                          \
    __extension__({                                                                                                    \
        auto addon_try_result_ = (expression);                                                                         \
        if (!addon_try_result_.ok())                                                                                   \
            return std::move(addon_try_result_).take_error();                                                          \
        ::platform::detail::tried_value(std::move(addon_try_result_));                                                 \
    })
