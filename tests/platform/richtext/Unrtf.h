#pragma once
// An independent reader of our RTF: unrtf's HTML taken back to the
// characters it shows with their bold, italic, underline, strike-through and
// colour, beside the same view of our own document.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/richtext/Document.h"
#include "tests/platform/richtext/Describe.h"

namespace platform::richtext::test {

struct Visible {
    char16_t c;
    bool b, i, u, s;
    Color color;
    bool operator==(const Visible&) const = default;
};

inline bool unrtfInstalled() { return std::system("unrtf --version > /dev/null 2>&1") == 0; }

inline bool whitespace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\u00A0'; }

// Our document as the characters a reader shows with their formats, and a
// paragraph mark between paragraphs.
inline std::vector<Visible> visible(const Document& d) {
    std::vector<Visible> out;
    for (size_t p = 0; p < d.paragraphs().size(); ++p) {
        if (p) out.push_back({u'¶', false, false, false, false, 0});
        for (const Run& r : d.paragraphs()[p].runs)
            for (char16_t c : r.text)
                if (!whitespace(c))
                    out.push_back({c, r.format.bold, r.format.italic, r.format.underline, r.format.strike, r.format.color});
    }
    return out;
}

// "#rrggbb" as a colour of the drawing layer; 0 when there is none.
inline Color htmlColor(const std::string& tag) {
    size_t at = tag.find("color=\"#");
    if (at == std::string::npos || tag.size() < at + 14) return 0;
    unsigned rgb = 0;
    std::from_chars(tag.data() + at + 8, tag.data() + at + 14, rgb, 16);
    return Color((rgb >> 16) & 0xFF) | Color(rgb & 0xFF00) | Color(rgb & 0xFF) << 16;
}

// The same from the HTML of the independent reader. Its <font> elements
// nest properly; the innermost one with a colour gives the colour.
inline std::vector<Visible> visibleFromHtml(const std::string& html, std::string* error) {
    static const std::map<std::string, char16_t> entities = {
        {"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"nbsp", u'\u00A0'},
        {"shy", u'\u00AD'}, {"euro", u'€'}, {"auml", u'ä'}, {"ouml", u'ö'}, {"uuml", u'ü'},
        {"szlig", u'ß'}, {"Omega", u'Ω'}, {"lsquo", u'‘'}, {"rsquo", u'’'}, {"ldquo", u'“'},
        {"rdquo", u'”'}, {"ndash", u'–'}, {"mdash", u'—'}, {"bull", u'•'}};
    std::vector<Visible> out;
    int b = 0, i = 0, u = 0, s = 0;
    std::vector<std::pair<bool, Color>> fonts;  // open <font> elements: has a colour, which
    Text text = fromUtf8(html.substr(html.find("<body>") + 6));
    for (size_t k = 0; k < text.size(); ++k) {
        char16_t c = text[k];
        if (c == u'<') {
            size_t end = text.find(u'>', k);
            std::string tag = toUtf8(text.substr(k + 1, end - k - 1));
            k = end;
            bool close = tag[0] == '/';
            std::string name = tag.substr(close ? 1 : 0, tag.find(' ') - (close ? 1 : 0));
            int delta = close ? -1 : 1;
            if (name == "b") b += delta;
            else if (name == "i") i += delta;
            else if (name == "u") u += delta;
            else if (name == "s") s += delta;
            else if (name == "br") out.push_back({u'¶', false, false, false, false, 0});
            else if (name == "font" && !close) fonts.emplace_back(tag.find("color=") != std::string::npos, htmlColor(tag));
            else if (name == "font" && !fonts.empty()) fonts.pop_back();
            continue;
        }
        if (c == u'&') {
            size_t end = text.find(u';', k);
            std::string name = toUtf8(text.substr(k + 1, end - k - 1));
            k = end;
            if (name[0] == '#') {
                unsigned v = 0;
                std::from_chars(name.data() + 1, name.data() + name.size(), v);
                c = char16_t(v);
            } else if (auto it = entities.find(name); it != entities.end()) {
                c = it->second;
            } else {
                *error = "unknown entity " + name;
                return out;
            }
        }
        Color color = 0;
        for (auto f = fonts.rbegin(); f != fonts.rend(); ++f)
            if (f->first) {
                color = f->second;
                break;
            }
        if (!whitespace(c)) out.push_back({c, b > 0, i > 0, u > 0, s > 0, color});
    }
    return out;
}

inline std::string unrtfHtml(const Text& rtf) {
    char dir[] = "/tmp/richtextXXXXXX";
    if (!mkdtemp(dir)) return {};
    std::string path = std::string(dir) + "/doc.rtf";
    std::ofstream(path, std::ios::binary) << toAnsi(rtf);
    std::string html;
    std::string command = "unrtf --html '" + path + "' 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) html.append(buffer, n);
        pclose(pipe);
    }
    std::remove(path.c_str());
    rmdir(dir);
    return html;
}

// Empty when unrtf reads what we write of the document as the same
// characters with the same formats; otherwise what differs.
inline std::string unrtfDifference(const Document& d, const Text& written) {
    std::string html = unrtfHtml(written);
    if (html.find("<body>") == std::string::npos) return "unrtf gave no page";
    std::string error;
    std::vector<Visible> theirs = visibleFromHtml(html, &error);
    if (!error.empty()) return error + " in\n" + html;
    std::vector<Visible> ours = visible(d);
    for (size_t k = 0; k < ours.size() && k < theirs.size(); ++k) {
        const Visible& a = ours[k];
        const Visible& b = theirs[k];
        if (a == b) continue;
        auto show = [](const Visible& v) {
            char colour[12];
            auto end = std::to_chars(colour, colour + sizeof colour, v.color, 16).ptr;
            return std::string(v.b ? "b" : "") + (v.i ? "i" : "") + (v.u ? "u" : "") + (v.s ? "s" : "") + " colour " +
                   std::string(colour, end);
        };
        return "character " + number(k) + " '" + toUtf8(Text(1, a.c)) + "': ours " + show(a) + ", unrtf '" +
               toUtf8(Text(1, b.c)) + "' " + show(b) + " in\n" + html;
    }
    if (ours.size() != theirs.size())
        return number(ours.size()) + " characters, unrtf shows " + number(theirs.size()) + " in\n" + html;
    return {};
}

}  // namespace platform::richtext::test
