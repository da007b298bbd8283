// Build tool: turns a text table (identifier TAB text, UTF-8, escapes \t \n
// \r \\ \xHH) into a C++ source holding the table as UTF-16 literals.
//   TextTableGen <table.tsv> <out.cpp> <symbol>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    long id;
    std::u16string text;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    std::cerr << where << ": " << what << '\n';
    std::exit(1);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string unescape(const std::string& s, const std::string& where) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size()) fail(where, "escape at the end of the line");
        switch (s[i]) {
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            case 'x': {
                if (i + 2 >= s.size()) fail(where, "short \\x escape");
                const int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
                if (hi < 0 || lo < 0) fail(where, "bad \\x escape");
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default: fail(where, std::string("unknown escape \\") + s[i]);
        }
    }
    return out;
}

std::u16string utf16(const std::string& s, const std::string& where) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; extra = 1; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; extra = 2; }
        else if ((c >> 3) == 30) { cp = c & 0x07; extra = 3; }
        else fail(where, "invalid UTF-8");
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size()) fail(where, "truncated UTF-8");
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) fail(where, "invalid UTF-8");
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += extra + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// A UTF-16 literal; every unit outside printable ASCII as a hex escape that
// ends its literal piece, so a following hex digit cannot join it.
std::string literal(const std::u16string& t) {
    std::string out = "u\"";
    for (char16_t c : t) {
        if (c == '"' || c == '\\' || c == '?') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
            out += "\" u\"";
        }
    }
    return out + '"';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: TextTableGen <table.tsv> <out.cpp> <symbol>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) fail(argv[1], "cannot read");
    std::vector<Entry> entries;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = std::string(argv[1]) + ":" + std::to_string(number);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) fail(where, "expected identifier TAB text");
        const std::string id = line.substr(0, tab);
        if (id.find_first_not_of("0123456789") != std::string::npos) fail(where, "bad identifier");
        long value = 0;
        if (std::from_chars(id.data(), id.data() + id.size(), value).ec != std::errc()) fail(where, "bad identifier");
        entries.push_back({value, utf16(unescape(line.substr(tab + 1), where), where)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i].id == entries[i - 1].id) fail(argv[1], "identifier " + std::to_string(entries[i].id) + " twice");

    std::ostringstream out;
    out << "// Generated from " << argv[1] << "; edit the table, not this file.\n"
        << "#include \"src/language/TextTable.h\"\n\n"
        << "namespace vlkLng {\nnamespace {\n\nconst TextEntry kEntries[] = {\n";
    for (const Entry& e : entries)
        out << "    {" << std::to_string(e.id) << ", {" << literal(e.text) << ", " << std::to_string(e.text.size()) << "}},\n";
    out << "};\n\n}  // namespace\n\nconst TextTable " << argv[3] << "{kEntries};\n\n}  // namespace vlkLng\n";

    // Rewrite only on change, so an unchanged table rebuilds nothing.
    const std::string text = out.str();
    std::ifstream old(argv[2], std::ios::binary);
    std::stringstream oldText;
    oldText << old.rdbuf();
    if (old && oldText.str() == text) return 0;
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << text;
    return file ? 0 : 1;
}
