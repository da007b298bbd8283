#pragma once
// Resume-next for the window helpers: a step that fails is skipped and the
// rest still runs.

namespace vlkGen::detail {

template <class F>
void attempt(F&& step) noexcept {
    try {
        step();
    } catch (...) {
    }
}

}  // namespace vlkGen::detail
