#pragma once
// A document in one line for table tests: paragraphs joined by " | ", each
// "C:" or "R:" when not left aligned, "{words}" for kept words, and every run
// as "[format]text", the format listing what differs from Arial 12 pt black.
#include <charconv>
#include <string>

#include "platform/richtext/Document.h"

namespace platform::richtext::test {

inline std::string number(long v) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

inline std::string describe(const CharFormat& f) {
    std::string s;
    auto add = [&](const std::string& part) { s += (s.empty() ? "" : ",") + part; };
    if (f.bold) add("b");
    if (f.italic) add("i");
    if (f.underline) add("u");
    if (f.strike) add("s");
    if (f.size != 24) add("fs" + number(f.size));
    if (f.face != u"Arial") add("f=" + toUtf8(f.face));
    if (f.color != 0) {
        static const char hex[] = "0123456789abcdef";
        std::string c = "c=";
        for (int shift : {0, 8, 16}) {  // as RRGGBB
            int v = (f.color >> shift) & 0xFF;
            c += hex[v >> 4];
            c += hex[v & 15];
        }
        add(c);
    }
    return "[" + s + "]";
}

inline std::string describe(const Document& d) {
    std::string out;
    for (size_t i = 0; i < d.paragraphs().size(); ++i) {
        const Paragraph& p = d.paragraphs()[i];
        if (i) out += " | ";
        if (p.alignment == Alignment::Center) out += "C:";
        if (p.alignment == Alignment::Right) out += "R:";
        if (!p.kept.empty()) out += "{" + toUtf8(p.kept) + "}";
        for (const Run& r : p.runs) {
            if (!r.kept.empty()) out += "{" + toUtf8(r.kept) + "}";
            out += describe(r.format) + toUtf8(r.text);
        }
    }
    return out;
}

}  // namespace platform::richtext::test
