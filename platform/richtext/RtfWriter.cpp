// The RTF writer. The body is flat and every control word is followed by one
// blank, because the system's own string routines take RTF apart by blanks
// and by its last "}", and count paragraphs by "\par ".
#include <algorithm>
#include <charconv>

#include "platform/gdi/Gdi.h"
#include "platform/richtext/Rtf.h"

namespace platform::richtext {

namespace {

void appendNumber(Text& out, long v) {
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, v);
    for (char* p = digits; p != r.ptr; ++p) out += char16_t(*p);
}

void appendAscii(Text& out, std::string_view s) {
    for (char c : s) out += char16_t(c);
}

void appendHexEscape(Text& out, Byte b) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += u"\\'";
    out += char16_t(kHex[b >> 4]);
    out += char16_t(kHex[b & 15]);
}

// Text of the body and of font names: the code page's characters beyond
// ASCII, the RTF specials and control characters as \'hh, the rest as \uN?.
void appendEscaped(Text& out, TextView text, bool inFontName) {
    for (char16_t c : text) {
        if (c == u'\t' && !inFontName) {
            out += u"\\tab ";
        } else if (c >= 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}' && !(inFontName && c == u';')) {
            out += c;
        } else if (isAnsiChar(c)) {
            appendHexEscape(out, charToAnsi(c));
        } else {
            out += u"\\u";
            appendNumber(out, c > 0x7FFF ? long(c) - 65536 : long(c));
            out += u'?';
        }
    }
}

// The font and colour tables as the document holds them, completed with the
// entries its text needs.
struct Tables {
    std::vector<FontEntry> fonts;
    std::vector<ColorEntry> colors;

    explicit Tables(const Document& d) : colors(d.colors()) {
        // A reader takes the first entry of a number; later ones are unreachable.
        for (auto& f : d.fonts()) {
            bool shadowed = std::any_of(fonts.begin(), fonts.end(), [&](const FontEntry& e) { return e.number == f.number; });
            if (!shadowed) fonts.push_back(f);
        }
        if (colors.empty()) colors.push_back(ColorEntry{true, 0});
    }

    int font(const Text& face) {
        for (auto& f : fonts)
            if (f.name == face) return f.number;
        FontEntry e;
        e.number = unusedFontNumber(fonts);
        e.name = face;
        // The family word follows the face the drawing layer draws it with.
        Text family = gdi::SubstituteFace(face);
        e.family = family == u"Liberation Serif" ? u"roman" : family == u"Liberation Mono" ? u"modern"
                 : family == u"Liberation Sans" ? u"swiss" : u"nil";
        e.charset = 0;
        e.pitch = 2;
        fonts.push_back(e);
        return e.number;
    }

    int color(Color c) {
        for (size_t i = 0; i < colors.size(); ++i)
            if (!colors[i].automatic && colors[i].color == c) return int(i);
        colors.push_back(ColorEntry{false, c});
        return int(colors.size() - 1);
    }
};

class Writer {
public:
    explicit Writer(const Document& d) : doc_(d), tables_(d) {}

    Text run() {
        const auto& paragraphs = doc_.paragraphs();
        for (size_t i = 0; i < paragraphs.size(); ++i) {
            const Paragraph& p = paragraphs[i];
            if (i) body_ += u"\\par ";
            body_ += u"\\pard ";
            body_ += p.alignment == Alignment::Right ? u"\\qr " : p.alignment == Alignment::Center ? u"\\qc " : u"\\ql ";
            keptWords(p.kept);
            for (const Run& r : p.runs) {
                change(r.format);
                keptWords(r.kept);
                appendEscaped(body_, r.text, false);
            }
            change(p.mark);
        }
        Text out = u"{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
        for (auto& f : tables_.fonts) {
            out += u"{\\f";
            appendNumber(out, f.number);
            out += u"\\f";
            out += f.family;
            if (f.charset >= 0) {
                out += u"\\fcharset";
                appendNumber(out, f.charset);
            }
            if (f.pitch >= 0) {
                out += u"\\fprq";
                appendNumber(out, f.pitch);
            }
            out += u' ';
            appendEscaped(out, f.name, true);
            out += u";}";
        }
        out += u"}{\\colortbl ";
        for (auto& c : tables_.colors) {
            if (!c.automatic) {
                appendAscii(out, "\\red");
                appendNumber(out, gdi::GetRValue(c.color));
                appendAscii(out, "\\green");
                appendNumber(out, gdi::GetGValue(c.color));
                appendAscii(out, "\\blue");
                appendNumber(out, gdi::GetBValue(c.color));
            }
            out += u';';
        }
        out += u'}';
        out += body_;
        out += u'}';
        return out;
    }

private:
    void word(std::u16string_view name, long value) {
        body_ += name;
        appendNumber(body_, value);
        body_ += u' ';
    }
    void word(std::u16string_view name) {
        body_ += name;
        body_ += u' ';
    }
    void keptWords(const Text& kept) {
        for (size_t i = 0; i < kept.size(); ++i) {
            if (kept[i] == u'\\' && i > 0) body_ += u' ';
            body_ += kept[i];
        }
        if (!kept.empty()) body_ += u' ';
    }

    void change(const CharFormat& f) {
        // The first format is written whole, every later one as its changes.
        bool all = !written_;
        const CharFormat& c = current_;
        if (all || f.face != c.face) word(u"\\f", tables_.font(f.face));
        if (all || f.size != c.size) word(u"\\fs", f.size);
        if (all || f.color != c.color) word(u"\\cf", tables_.color(f.color));
        if (all ? f.bold : f.bold != c.bold) word(f.bold ? u"\\b" : u"\\b0");
        if (all ? f.italic : f.italic != c.italic) word(f.italic ? u"\\i" : u"\\i0");
        if (all ? f.underline : f.underline != c.underline) word(f.underline ? u"\\ul" : u"\\ulnone");
        if (all ? f.strike : f.strike != c.strike) word(f.strike ? u"\\strike" : u"\\strike0");
        current_ = f;
        written_ = true;
    }

    const Document& doc_;
    Tables tables_;
    Text body_;
    CharFormat current_;
    bool written_ = false;
};

}  // namespace

Text writeRtf(const Document& document) { return Writer(document).run(); }

Text escapeRtfText(TextView text) {
    Text out;
    out.reserve(text.size() + text.size() / 8);
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        appendEscaped(out, text.substr(start, i - start), false);
        out += u"\\par ";
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    appendEscaped(out, text.substr(start), false);
    return out;
}

}  // namespace platform::richtext
