// The toolkit's Clipboard object.
#include "platform/forms/Clipboard.h"

#include "platform/base/Error.h"
#include "platform/forms/DragDrop.h"
#include "platform/forms/FormsInternal.h"
#include "platform/win/Clipboard.h"

namespace platform::forms {

namespace {

constexpr Long CantOpenClipboard = 521;

// The clipboard is open for the life of the guard; 521 when another window
// holds it.
struct OpenClipboardScope {
    OpenClipboardScope() {
        if (!win::OpenClipboard(0)) raise(CantOpenClipboard, u"Clipboard", u"Can't open Clipboard");
    }
    ~OpenClipboardScope() { win::CloseClipboard(); }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
};

Integer textFormat(std::optional<Integer> format) {
    const Integer f = format.value_or(vbCFText);
    if (f != vbCFText && f != vbCFRTF) raise(err::InvalidProcedureCall, u"Clipboard");
    return f;
}

}  // namespace

unsigned clipboardFormatOf(Integer format) {
    if (format == vbCFRTF) {
        static const unsigned rtf = win::RegisterClipboardFormat(u"Rich Text Format");
        return rtf;
    }
    if (format == vbCFText) return win::CF_UNICODETEXT;
    return unsigned(std::uint16_t(format));
}

void Clipboard::Clear() {
    OpenClipboardScope open;
    win::EmptyClipboard();
}

void Clipboard::SetText(const Text& text, std::optional<Integer> format) {
    const Integer f = textFormat(format);
    OpenClipboardScope open;
    // Rich text is a byte format; the text format keeps every character.
    win::SetClipboardData(clipboardFormatOf(f),
                          f == vbCFRTF ? win::AnsiTextBlock(text) : win::UnicodeTextBlock(text));
}

Text Clipboard::GetText(std::optional<Integer> format) const {
    const Integer f = textFormat(format);
    OpenClipboardScope open;
    const auto block = win::GetClipboardData(clipboardFormatOf(f));
    if (!block) return {};
    return f == vbCFRTF ? win::TextOfAnsiBlock(*block) : win::TextOfUnicodeBlock(*block);
}

bool Clipboard::GetFormat(Integer format) const { return win::IsClipboardFormatAvailable(clipboardFormatOf(format)); }

const com::DispatchTable* Clipboard::dispatchTable() const noexcept {
    using com::Args;
    using C = Clipboard;
    static const com::DispatchTable t = com::dispatchTableOf<C>(u"Clipboard", {
        {u"Clear", com::VbMethod, [](C& c) { c.Clear(); }},
        {u"SetText", com::VbMethod,
         [](C& c, Args a) { c.SetText(a[0].toText(), detail::optionalInteger(a[1])); }, 1, {Variant::missing()}},
        {u"GetText", com::VbMethod, [](C& c, Args a) { return c.GetText(detail::optionalInteger(a[0])); }, 0,
         {Variant::missing()}},
        {u"GetFormat", com::VbMethod, [](C& c, Args a) { return c.GetFormat(a[0].toInteger()); }, 1},
    });
    return &t;
}

std::shared_ptr<Clipboard> TheClipboard() {
    static auto* clipboard = new std::shared_ptr<Clipboard>(std::make_shared<Clipboard>());
    return *clipboard;
}

}  // namespace platform::forms
