#pragma once
// Helpers shared by the value-model tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Text.h"

// Readable UTF-8 for texts in expectations.
inline std::string U8(const platform::Text& t) { return platform::toUtf8(t); }

// The run-time error number raised by f, or 0 when it returns normally.
inline platform::Long errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::Error& e) {
        return e.number();
    }
    return 0;
}
