#pragma once
// A test that needs root (files of another user, made with chown; users of
// its own) skips with the reason elsewhere, and fails under CI=true, where
// it always runs as root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#define VLK_ROOT_ONLY(what)                                                          \
    do {                                                                             \
        if (::geteuid() != 0) {                                                      \
            const char* vlkCi = std::getenv("CI");                                   \
            if (vlkCi && std::string(vlkCi) == "true") FAIL() << "needs root: " << (what); \
            GTEST_SKIP() << "not root: " << (what);                                  \
        }                                                                            \
    } while (false)
