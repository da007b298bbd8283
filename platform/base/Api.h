#pragma once
// The export mark of libplatform.so. The library is built with hidden
// visibility; a public header opens its declarations with
// PLATFORM_API_BEGIN and closes them with PLATFORM_API_END, so everything it
// declares is the library's interface and nothing else is. Internal headers
// (named *Internal.h) and the sources' own helpers stay hidden.

#define PLATFORM_API_BEGIN _Pragma("GCC visibility push(default)")
#define PLATFORM_API_END _Pragma("GCC visibility pop")
// For a single declaration outside such a block.
#define PLATFORM_API __attribute__((visibility("default")))
