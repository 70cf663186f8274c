// One callable made of several lambdas, for std::visit over a variant: each
// alternative gets its own lambda, and one left out is a compile error.
#pragma once

namespace platform {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
// Spelled out for clang 14 (the browser build's too), which does not deduce
// an aggregate's template arguments by itself.
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace platform
