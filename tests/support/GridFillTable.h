#pragma once
// The table the grid-fill benchmark fills, for the tests that hold the grid
// to the same texts: 20,000 rows of 12 columns (a tagged name every tenth
// row, an EAN, a price in euro or schilling, its currency, an info text and
// seven plain columns).
#include <cstddef>
#include <string>
#include <vector>

namespace vlk::testsupport {

inline constexpr size_t kGridFillRows = 20000;

inline const std::vector<std::string>& gridFillNames() {
    static const std::vector<std::string> names{"Name", "EAN", "VK1", "Cur", "InfoPrice", "c5",
                                                "c6",   "c7",  "c8",  "c9",  "c10",       "c11"};
    return names;
}

// The column codes of the reply.
inline const char* gridFillFormat() { return "<$ ^E >C -& <$ <$ <$ <$ <$ <$ <$ <$"; }

inline std::vector<std::string> gridFillRow(size_t i) {
    const unsigned x = unsigned(i) * 2654435761u;
    std::vector<std::string> r{(i % 10 == 0 ? "[kefblue]" : "") + std::string("Artikel ") + std::to_string(i),
                               "400123456" + std::to_string(1000 + x % 9000),
                               std::to_string(x % 5000 / 100) + "." + std::to_string(10 + x % 90),
                               x % 3 == 0 ? "1" : "4",
                               "info " + std::to_string(x % 97)};
    for (int c = 5; c < 12; ++c) r.push_back("wert " + std::to_string((x >> c) % 1000));
    return r;
}

}  // namespace vlk::testsupport
