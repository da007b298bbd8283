#pragma once
// A text output compared with the reference kept under the fixtures, which
// an earlier, plainer build of the same code wrote; VLK_REGENERATE writes it
// again. A difference shows its first differing line with some lines around.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> referenceLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// name is the path below the fixtures folder.
inline void expectAsReference(const std::string& actual, const std::string& name) {
    const char* root = std::getenv("VLK_FIXTURES");
    ASSERT_NE(root, nullptr) << "VLK_FIXTURES is not set";
    const std::string path = std::string(root) + "/" + name;
    if (std::getenv("VLK_REGENERATE")) {
        std::ofstream out(path, std::ios::binary);
        out << actual;
        ASSERT_TRUE(out.good()) << "could not write " << path;
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no reference " << path;
    const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (expected == actual) return;
    const std::vector<std::string> want = referenceLines(expected), got = referenceLines(actual);
    size_t at = 0;
    while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
    std::ostringstream message;
    message << name << " differs from line " << at + 1 << " (reference " << want.size() << " lines, now "
            << got.size() << ")\n";
    const size_t from = at > 3 ? at - 3 : 0;
    for (size_t i = from; i < at; ++i) message << "  " << want[i] << "\n";
    for (size_t i = at; i < std::min(want.size(), at + 4); ++i) message << "- " << want[i] << "\n";
    for (size_t i = at; i < std::min(got.size(), at + 4); ++i) message << "+ " << got[i] << "\n";
    ADD_FAILURE() << message.str();
}

// Object handles in recorded calls ("#1441813") numbered in the order they
// first appear ("#h1"), as their values depend on what ran before.
inline std::string numberedHandles(const std::string& text) {
    std::vector<std::string> seen;
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '#' || i + 1 >= text.size() || text[i + 1] < '0' || text[i + 1] > '9') {
            out += text[i++];
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        const std::string handle = text.substr(i, end - i);
        size_t n = 0;
        while (n < seen.size() && seen[n] != handle) ++n;
        if (n == seen.size()) seen.push_back(handle);
        out += "#h" + std::to_string(n + 1);
        i = end;
    }
    return out;
}

// FNV-1a over bytes, for outputs too large to keep whole.
inline unsigned long long referenceDigest(const void* data, size_t size,
                                          unsigned long long hash = 1469598103934665603ull) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

}  // namespace testsupport
