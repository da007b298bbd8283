#include "src/gen/ui/controls/ContClassModul.h"

#include <cmath>
#include <string>

#include "platform/base/conversion/Digits.h"
#include "platform/base/text/Strings.h"
#include "platform/com/ThreadModule.h"
#include "platform/forms/lists/ComboBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Constants.h"
#include "platform/win/messages/Input.h"
#include "platform/win/messages/Message.h"
#include "platform/win/painting/Paint.h"
#include "platform/win/windows/Window.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/Language.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/registry/LibrarySettings.h"
#include "src/gen/registry/vlkRegistry.h"
#include "src/gen/ui/LateBound.h"
#include "src/gen/ui/UiForms.h"
#include "src/gen/ui/controls/ControlTable.h"
#include "src/gen/ui/windows/Subclassing.h"
#include "src/gen/ui/windows/WindowObjects.h"
#include "src/gen/ui/windows/frmControlContainer.h"
#include "src/gen/values/EanNumbers.h"
#include "src/gen/values/ValueConversions.h"
#include "vlkGen/kefUserInteraction.h"

namespace vlkGen::detail {

using platform::ObjectRef;
using platform::Variant;
using namespace platform::win;

namespace {

constexpr WPARAM KeyBack = 8, KeyTab = 9, KeyEnter = 13;

Text textOf(const ObjectRef& c) { return getMember(c, u"Text").toText(); }
Long selStart(const ObjectRef& c) { return getMember(c, u"SelStart").toLong(); }
Long selLength(const ObjectRef& c) { return getMember(c, u"SelLength").toLong(); }
void setText(const ObjectRef& c, const Text& text) { letMember(c, u"Text", text); }
void setSelStart(const ObjectRef& c, Long at) { letMember(c, u"SelStart", at); }
void setSelLength(const ObjectRef& c, Long length) { letMember(c, u"SelLength", length); }

Long length(const Text& text) { return static_cast<Long>(text.size()); }
// 1-based position of the first `what` from `start`, 0 when absent.
Long position(const Text& text, const Text& what, Long start = 1) {
    return what.empty() ? 0 : platform::InStr(start, text, what);
}
Text mid(const Text& text, Long start, Long count) {
    if (start > length(text)) return {};
    return platform::Mid(text, start, count);
}
bool isOneOf(WPARAM key, std::u16string_view allowed) {
    return key != 0 && key < 0x10000 && allowed.find(static_cast<char16_t>(key)) != std::u16string_view::npos;
}
using platform::isDigit;

Text decimalSeparator() { return gen().decimalSeparator; }
// A number box's text as a value, read as TXTBoxValue reads it: "," or "."
// as the decimal point, as the box itself takes either for its separator.
double numberValue(const Text& text) { return CorrectDBL(text); }
Text dateSeparator() { return gen().dateSeparator; }
WPARAM codeOf(const Text& separator) { return separator.empty() ? 0 : static_cast<WPARAM>(separator[0]); }

Text padZeros(Text digits, size_t width) {
    digits = platform::Trim(digits);
    while (digits.size() < width) digits.insert(digits.begin(), u'0');
    return digits;
}

void sendKeystroke(int virtualKey) {
    PostKeyInput(virtualKey, true);
    PostKeyInput(virtualKey, false);
}

Long propertyLong(HWND window, const Text& prefix) {
    return static_cast<Long>(GetProp(window, WindowPropertyName(prefix, window)));
}

// --- the routines -------------------------------------------------------

void enterToTab(Long entry, Long& state, WPARAM& key) {
    state = StateFocus;
    if (key == KeyEnter && EntryOf(entry).EnterMovesFocus) {
        key = 0;
        sendKeystroke(VK_TAB);
    }
}

// The EAN check of the Enter key: asks to complete or correct a number of
// 12 or 13 digits, empties a shorter one. The "checking" mark keeps a
// second check off the window while the first one waits for the user.
void eanCheck(Text& text, const ObjectRef& control, WPARAM& key) {
    const HWND window = ControlWindow(control);
    const Text mark = u"checking";
    if (GetProp(window, mark) != 0) return;
    SetProp(window, mark, 1);
    struct Unmark {
        HWND window;
        Text mark;
        ~Unmark() { RemoveProp(window, mark); }
    } unmark{window, mark};
    if (key != KeyEnter) return;
    const Long n = length(text);
    Long answer = -1;
    if (n >= 1 && n <= 11) {
        ControlMessage(3440, 3441, msgWarning, true);
        text.clear();
    } else if (n == 12) {
        answer = ControlMessage(3442, 3443, msgDefaultRetryNo + msgYesNo + msgWarning, true);
    } else if (n == 13) {
        Text completed = text;
        EANCheck(completed);
        if (completed != text) {
            key = 0;
            answer = ControlMessage(3444, 3445, msgDefaultRetryNo + msgYesNo + msgCritical, true);
        }
    }
    if (answer == -1) return;
    if (answer == 6) {
        EANCheck(text);
    } else {
        key = 0;
        text.clear();
    }
}

void filterTextOrPhone(const ControlEntry& e, Long len, WPARAM& key, bool& refused) {
    if (key != KeyBack && e.MaxLength >= 1 && len >= e.MaxLength) {
        key = 0;
        refused = true;
        return;
    }
    if (key >= 32 && key < 0x10000 && (e.LetterCase == 1 || e.LetterCase == 2)) {
        const Text one(1, static_cast<char16_t>(key));
        const Text changed = e.LetterCase == 1 ? platform::UCase(one) : platform::LCase(one);
        if (changed.size() == 1) key = changed[0];
    }
    if (e.InputKind == InputPhone && key != KeyBack && !isOneOf(key, u"0123456789+-()")) {
        key = 0;
        refused = true;
    }
}

void filterDate(const ControlEntry& e, Text& text, const ObjectRef& control, Long len, Long sep, Long sep2,
                WPARAM& key, bool& refused) {
    if (key != KeyBack && !isOneOf(key, u"0123456789.,-/")) {
        key = 0;
        refused = true;
        return;
    }
    const Text dateSep = dateSeparator();
    if (isOneOf(key, u",-/")) key = codeOf(dateSep);
    Long caret = selStart(control);
    if (!e.DefaultText.empty()) {
        // The template: typed characters overwrite it and the caret steps
        // over its separators.
        if (len < length(e.DefaultText)) text += platform::Mid(e.DefaultText, len + 1);
        const Long templateLength = e.TwoDigitYear ? 8 : 10;
        if (key == codeOf(dateSep)) {
            key = 0;
            if (caret < 3) {
                text = padZeros(platform::Left(text, caret), 2) + mid(text, 3, length(text));
                caret = 3;
            } else if (caret == 4 || caret == 5) {
                text = platform::Left(text, 3) + padZeros(mid(text, 4, caret - 3), 2) + mid(text, 6, length(text));
                caret = 6;
            }
        } else if (key == KeyBack) {
            key = 0;
            if (caret != 3 && caret != 6 && caret >= 1 && caret <= length(text))
                text[static_cast<size_t>(caret - 1)] = u'0';
            if (caret > 0) --caret;
        } else if (len > templateLength || caret >= templateLength) {
            key = 0;
            refused = true;
            return;
        } else {
            const char16_t typed = static_cast<char16_t>(key);
            key = 0;
            if (caret < length(text)) {
                text[static_cast<size_t>(caret)] = typed;
            } else {
                text.push_back(typed);
            }
            ++caret;
            if (caret == 2) caret = 3;
            if (caret == 5) caret = 6;
        }
    } else {
        // Free mode: a separator pads the day or month before it.
        if (key == codeOf(dateSep)) {
            if (sep2 > 0) {
                key = 0;
                refused = true;
                return;
            }
            if (caret < 3) {
                while (text.size() < 3) text.push_back(u' ');
                text = padZeros(platform::Left(text, caret), 2) + dateSep + mid(text, 4, length(text));
                setText(control, text);
                caret = 3;
                key = 0;
            } else if (caret <= 5) {
                while (text.size() < 6) text.push_back(u' ');
                text = platform::Left(text, 3) + padZeros(mid(text, 4, caret - 3), 2) + dateSep +
                       mid(text, 7, length(text));
                setText(control, text);
                caret = 6;
                key = 0;
            }
        } else if (key != KeyBack) {
            if (sep > 0 && caret >= sep) {
                if (sep2 > 0 && caret >= sep2) {
                    if (caret > 9) {
                        key = 0;
                        refused = true;
                        return;
                    }
                } else if (caret == 5) {
                    if (length(text) < 6) text += u".";
                    setText(control, text);
                    caret = 6;
                }
            } else if (caret > 1 && length(text) < 3) {
                text = platform::Left(text, 2) + u".";
                setText(control, text);
                caret = 3;
            }
        }
        text = platform::Left(text, 10);
    }
    setSelStart(control, caret);
}

void filterNumber(const ControlEntry& e, const Text& text, const ObjectRef& control, Long len, WPARAM& key,
                  Long& state, bool& refused) {
    const Text dec = decimalSeparator();
    if (key == u'.' || key == u',') key = codeOf(dec);
    if (selLength(control) == len) return;
    const Long caret = selStart(control);
    double value = 0;
    if (key == KeyBack) {
        if (caret > 0)
            value = numberValue(text.substr(0, static_cast<size_t>(caret - 1)) + text.substr(static_cast<size_t>(caret)));
    } else {
        const bool holdsSeparator = position(text, dec) > 0;
        const bool typingSeparator = key == codeOf(dec);
        // A maximum length of 0 is no limit.
        if ((e.MaxLength > 0 && len >= e.MaxLength) || !isOneOf(key, u"0123456789-.," + dec) ||
            (key == u'-' && caret > 0) || (typingSeparator && (e.Decimals == 0 || holdsSeparator))) {
            key = 0;
            refused = true;
            return;
        }
        if (typingSeparator || holdsSeparator) {
            const Long d = typingSeparator ? caret + 1 : position(text, dec);
            if (e.Decimals >= 0 && caret >= d && len - d >= e.Decimals) {
                key = 0;
                refused = true;
                return;
            }
        }
        Text inserted = text;
        inserted.insert(static_cast<size_t>(std::min(caret, len)), 1, static_cast<char16_t>(key));
        value = numberValue(inserted);
    }
    if (e.UpperLimit != e.LowerLimit && (value > e.UpperLimit || value < e.LowerLimit)) state |= StateError;
}

void filterAmount(const ControlEntry& e, Text& text, const ObjectRef& control, WPARAM& key, Long& state,
                  bool& refused) {
    Long caret = selStart(control);
    if ((key != KeyBack && !isOneOf(key, u"0123456789-.,")) || (key == u'-' && caret != 0)) {
        key = 0;
        refused = true;
        return;
    }
    const Text dec = decimalSeparator();
    if (key == u'.' || key == u',') key = codeOf(dec);
    Text amount = text;
    const Long unitAt = position(amount, u" " + e.UnitSign);
    if (unitAt > 0) amount.resize(static_cast<size_t>(unitAt - 1));
    if (length(amount) >= 14) {
        key = 0;
        refused = true;
        return;
    }
    bool inserted = false;
    if (key == KeyBack) {
        if (caret > 0 && !amount.empty() && caret <= length(amount)) {
            amount.erase(static_cast<size_t>(caret - 1), 1);
            --caret;
            setText(control, amount);
            setSelStart(control, caret);
        }
    } else if (isDigit(key) || key == u'-') {
        const Long selection = selLength(control);
        if (selection > 0 && caret < length(amount))
            amount.erase(static_cast<size_t>(caret), static_cast<size_t>(std::min(selection, length(amount) - caret)));
        const Long s = position(amount, dec);
        const bool decimalsFull = s > 0 && caret > s && e.Decimals >= 0 && length(amount) - s >= e.Decimals;
        if (!decimalsFull) {
            amount.insert(static_cast<size_t>(std::min(caret, length(amount))), 1, static_cast<char16_t>(key));
            inserted = true;
        }
    } else if (key == codeOf(dec)) {
        if (position(amount, dec) == 0 && e.Decimals != 0) {
            amount.insert(static_cast<size_t>(std::min(caret, length(amount))), dec);
            inserted = true;
        }
    }
    if (inserted) {
        setText(control, amount);
        setSelStart(control, caret + 1);
    }
    if (e.SmallestUnit > 0) {
        const double value = CorrectDBL(amount);
        if (value < 30000000.0) {
            const double steps = value / e.SmallestUnit;
            if (std::fabs(steps - std::nearbyint(steps)) > 0.000001) state |= StateError;
        }
    }
    text = amount + u" " + e.UnitSign;
    key = 0;
}

void filterChar(Text& text, Long entry, const ObjectRef& control, Long& state, WPARAM& key) {
    if (key == KeyEnter || key == KeyTab) return;
    if (key == KeyBack && selStart(control) == 0) return;
    const ControlEntry& e = EntryOf(entry);
    const Long len = length(text);
    const Long sep = position(text, decimalSeparator());
    const Long sep2 = sep > 0 ? position(text, u".", sep + 1) : 0;
    bool refused = false;
    switch (e.InputKind) {
        case InputText:
        case InputPhone:
            filterTextOrPhone(e, len, key, refused);
            break;
        case InputDate:
            filterDate(e, text, control, len, sep, sep2, key, refused);
            break;
        case InputNumber:
            filterNumber(e, text, control, len, key, state, refused);
            break;
        case InputEAN:
            if (key != KeyBack && !isDigit(key)) {
                key = 0;
                refused = true;
            } else if (selLength(control) == 0 && key != KeyBack && len >= 13) {
                key = 0;
                refused = true;
            }
            break;
        case InputAmount:
            filterAmount(e, text, control, key, state, refused);
            break;
        default:
            break;
    }
    if (refused) return;
    if (len > 0) {
        state |= StateText;
    } else {
        state &= ~(StateText | StateError);
    }
}

void onGotFocus(const Text& text, Long entry, const ObjectRef& control, Long& state) {
    const ControlEntry& e = EntryOf(entry);
    if (e.InputKind == InputNumber && e.UpperLimit != e.LowerLimit) {
        const double value = numberValue(text);
        if (value > e.UpperLimit || value < e.LowerLimit) state |= StateError;
    }
    if (e.AutoSelect != 0) {
        Long selected = length(text);
        if (e.InputKind == InputAmount) {
            const Long blank = position(text, u" ");
            if (blank > 1) selected = blank - 1;
        }
        setSelStart(control, 0);
        setSelLength(control, selected);
    }
    state |= StateFocus;
}

void onKeyDown(Text& text, Long entry, const ObjectRef& control, WPARAM& key) {
    if (key == VK_INSERT) return;
    const ControlEntry& e = EntryOf(entry);
    if (e.InputKind == InputDate && !e.DefaultText.empty()) {
        if (key == VK_DELETE || key == VK_BACK) {
            key = 0;
            return;
        }
        const Long caret = selStart(control);
        if ((key == VK_RIGHT || key == VK_DOWN) && (caret == 1 || caret == 4)) setSelStart(control, caret + 1);
        if ((key == VK_LEFT || key == VK_UP) && (caret == 3 || caret == 6)) setSelStart(control, caret - 1);
    } else if (e.InputKind == InputEAN) {
        eanCheck(text, control, key);
    }
}

void onKeyUp(Text& text, Long entry) {
    const ControlEntry& e = EntryOf(entry);
    if (e.InputKind == InputDate && !e.DefaultText.empty() && length(text) < length(e.DefaultText))
        text += platform::Mid(e.DefaultText, length(text) + 1);
}

// Focus loss of a date: day and month are capped, a two-digit year gets
// its century.
void normalizeDate(const ControlEntry& e, Text& text) {
    if (text == u"00.00.0000" || (text.empty() && e.DefaultText.empty())) return;
    const Text sep = dateSeparator();
    if (length(text) == 2) text = u"01" + sep + u"01" + sep + text;
    if (CorrectDBL(mid(text, 1, 2)) > 31) text = u"31" + mid(text, 3, length(text));
    if (CorrectDBL(mid(text, 4, 2)) > 12) text = platform::Left(text, 3) + u"12" + mid(text, 6, length(text));
    if (e.TwoDigitYear) return;
    if (length(text) == 8) {
        // "dd.mm.yy": the same century rule as the typed values read.
        const Text year = mid(text, 7, 2);
        text = platform::Left(text, 6) + (CorrectDBL(year) > 50 ? u"19" : u"20") + year;
        return;
    }
    while (text.size() < 10) text.push_back(u' ');
    const Text year = mid(text, 7, 2);
    const double y = CorrectDBL(year);
    if (y > 21) {
        text = platform::Left(text, 6) + u"19" + year;
    } else if (y >= 19) {
        // a four-digit year of this or the last century
    } else if (y >= 1) {
        text = platform::Left(text, 6) + u"20" + year;
    } else {
        text = u"00" + sep + u"00" + sep + u"0000";
    }
}

void normalizeAmount(const ControlEntry& e, Text& text, const ObjectRef& control) {
    Text amount = platform::Replace(CorrectValue(text, e.Decimals), u".", decimalSeparator());
    const Text dec = decimalSeparator();
    if (e.Decimals >= 1) {
        Long at = position(amount, dec);
        if (at == 0) {
            amount += dec;
            at = length(amount);
        }
        while (length(amount) - at < e.Decimals) amount.push_back(u'0');
    }
    setText(control, amount);
    setSelStart(control, length(amount));
    text = amount + u" " + e.UnitSign;
}

// The registry deltas of a vsFlexGrid's selection colour.
Long gridDelta(const Text& name, Long fallback) {
    try {
        auto& registry = LibrarySettings();
        const Text value = registry.Value(name, {}, u".\\Style");
        if (value.empty()) return fallback;
        return registry.ValueLong(name, fallback, u".\\Style");
    } catch (...) {
        return fallback;
    }
}

Long addToBytes(Long colour, Long red, Long green, Long blue) {
    const auto byte = [&](int shift, Long delta) {
        return static_cast<std::uint32_t>((((colour >> shift) & 0xFF) + delta) & 0xFF) << shift;
    };
    return static_cast<Long>(byte(0, red) | byte(8, green) | byte(16, blue) |
                             (static_cast<std::uint32_t>(colour) & 0xFF000000u));
}

void applyColour(const Text& type, const ControlEntry& e, const ObjectRef& control, Long state) {
    Long colour = StateColor(state);
    if (type == u"TreeView") return;
    if (type == u"MSFlexGrid") {
        attempt([&] { letMember(control, u"BackColorBkg", colour); });
        attempt([&] { letMember(control, u"BackColor", colour); });
        return;
    }
    if (type == u"vsFlexGrid" || type == u"VSFlexGrid") {
        const Long red = gridDelta(u"VSGridDeltaRED", 0);
        const Long green = gridDelta(u"VSGridDeltaGREEN", 0);
        const Long blue = gridDelta(u"VSGridDeltaBLUE", -48);
        if (state == 0) colour = addToBytes(colour, red, green, blue);
        if (!(e.StyleFlags & StyleBackColorChange2)) {
            const auto& scheme = gen().defaultColors;
            attempt([&] { letMember(control, u"BackColorBkg", scheme.BackColorNoTxtNoFoc); });
            attempt([&] { letMember(control, u"BackColor", scheme.BackColorTxt); });
        }
        attempt([&] { letMember(control, u"BackColorSel", colour); });
        attempt([&] { letMember(control, u"ForeColorSel", colour ^ 0xFFFFFF); });
        return;
    }
    letMember(control, u"BackColor", colour);
}

void afterPaint(const Text& type, const ControlEntry& e, const ObjectRef& control) {
    if (const Long mark = e.StyleFlags & StyleWatermarkMask) {
        attempt([&] {
            if (auto& container = uiForms().ControlContainer) container->WaterMark(control, mark);
        });
    }
    if (type == u"ComboBox") {
        attempt([&] {
            const HWND window = ControlWindow(control);
            platform::gdi::HDC dc = GetDC(window);
            if (!dc) return;
            // The frame takes width and height as pixels, whatever the form's scale.
            RECT r{0, 0, static_cast<Long>(getNumber(control, u"width")), static_cast<Long>(getNumber(control, u"height"))};
            platform::gdi::DrawEdge(dc, &r, platform::gdi::EDGE_BUMP,
                                    platform::gdi::BF_RECT | platform::gdi::BF_SOFT | platform::gdi::BF_MONO);
            ReleaseDC(window, dc);
        });
    }
}

void completeFromList(const ObjectRef& control) {
    const Long caret = selStart(control);
    if (caret <= 0) return;
    const Text typed = platform::Left(textOf(control), caret);
    const auto found = SendMessage(ControlWindow(control), CB_FINDSTRING, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(typed.c_str()));
    if (found < 0) return;
    setText(control, platform::com::invoke(control, u"List", platform::com::VbGet, {Variant(static_cast<Long>(found))}).toText());
    setSelStart(control, caret);
    setSelLength(control, 255);
}

LRESULT controlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const Long entry = propertyLong(window, u"I");
    if (entry < 1) return CallPreviousWindowProc(window, message, wParam, lParam);
    ObjectRef control;
    Text type;
    attempt([&] {
        control = ControlOfWindow(window);
        type = ControlTypeName(control);
    });
    Long state = 0;
    if (message == WM_SETFOCUS) state = StateFocus;
    if (message == WM_KILLFOCUS) state = 0;
    if (message == WM_CHAR) attempt([&] { enterToTab(entry, state, wParam); });

    if (type == u"TextBox") {
        Text text;
        attempt([&] { text = textOf(control); });
        switch (message) {
            case WM_SETFOCUS: attempt([&] { onGotFocus(text, entry, control, state); }); break;
            case WM_KILLFOCUS: attempt([&] { NormalizeText(text, entry, control, state); }); break;
            case WM_KEYDOWN: attempt([&] { onKeyDown(text, entry, control, wParam); }); break;
            case WM_KEYUP: attempt([&] { onKeyUp(text, entry); }); break;
            case WM_CHAR: attempt([&] { filterChar(text, entry, control, state, wParam); }); break;
            case WM_LBUTTONUP:
                attempt([&] {
                    if (EntryOf(entry).AutoSelect == AutoSelectOnClick) {
                        setSelStart(control, 0);
                        setSelLength(control, length(text));
                    }
                });
                break;
            default: break;  // pasted text is not filtered
        }
        if (message != WM_LBUTTONUP) {
            attempt([&] {
                if (textOf(control) != text) {
                    const Long start = selStart(control), selected = selLength(control);
                    setText(control, text);
                    setSelStart(control, start);
                    setSelLength(control, selected);
                }
            });
        }
        if (!text.empty()) state |= StateText;
    } else if (type == u"ListBox") {
        attempt([&] {
            if (message == WM_KEYDOWN && wParam == KeyBack) {
                letMember(control, u"ListIndex", Long(-1));
                wParam = 0;
            }
            if (getMember(control, u"ListIndex").toLong() > -1) state |= StateText;
        });
    } else if (type == u"ComboBox") {
        attempt([&] {
            if (!textOf(control).empty()) state |= StateText;
        });
    } else if ((type == u"vsFlexGrid" || type == u"VSFlexGrid") && message == WM_MOUSEWHEEL) {
        attempt([&] {
            if (GetFocus() != window) return;
            const auto turn = static_cast<std::int16_t>(HIWORD(wParam));
            sendKeystroke(turn <= -120 ? VK_DOWN : VK_UP);
        });
    }

    if (message == WM_SETFOCUS || message == WM_KILLFOCUS || message == WM_CHAR) {
        attempt([&] {
            const ControlEntry& e = EntryOf(entry);
            if (!(e.StyleFlags & StyleNoBackColorChange)) applyColour(type, e, control, state);
        });
    }

    LRESULT result = 0;
    attempt([&] { result = CallPreviousWindowProc(window, message, wParam, lParam); });

    if (message == WM_PAINT) {
        attempt([&] { afterPaint(type, EntryOf(entry), control); });
    }
    if (message == WM_CHAR && type == u"ComboBox" && wParam != KeyBack) {
        attempt([&] {
            if (EntryOf(entry).AutoSelect & AutoSelectList) completeFromList(control);
        });
    }
    return result;
}

struct ControlClient : ISubclass {
    EMsgResponse MsgResponse() override { return emrConsume; }
    void MsgResponse(EMsgResponse) override {}
    LRESULT WindowProc(Long hWnd, Long iMsg, WPARAM wParam, LPARAM lParam) override {
        return controlWindowProc(static_cast<HWND>(hWnd), static_cast<UINT>(iMsg), wParam, lParam);
    }
};

struct ClientModule {
    std::shared_ptr<ISubclass> client = MakeSubclassClient<ControlClient>();
};

}  // namespace

Long StateColor(Long state) {
    const ColorScheme& s = gen().defaultColors;
    switch (state & 7) {
        case 1: return s.BackColorFoc;
        case 2: return s.BackColorTxt;
        case 3: return s.BackColorFocTxt;
        case 4: return s.BackColorNoTxtNoFocError;
        case 5: return s.BackColorFocError;
        case 6: return s.BackColorTxtError;
        case 7: return s.BackColorFocTxtError;
        default: return s.BackColorNoTxtNoFoc;
    }
}

void NormalizeText(Text& text, Long entry, const ObjectRef& control, Long& state) {
    const ControlEntry& e = EntryOf(entry);
    switch (e.InputKind) {
        case InputText:
            if (text.empty()) text = e.DefaultText;
            if (e.MaxLength > 0 && length(text) > e.MaxLength) text.resize(static_cast<size_t>(e.MaxLength));
            if (e.LetterCase == 1) text = platform::UCase(text);
            if (e.LetterCase == 2) text = platform::LCase(text);
            break;
        case InputDate:
            normalizeDate(e, text);
            break;
        case InputEAN: {
            WPARAM key = KeyEnter;
            eanCheck(text, control, key);
            break;
        }
        case InputAmount:
            normalizeAmount(e, text, control);
            break;
        default:
            break;
    }
    state &= StateText;
}

Long ControlMessage(const Text& text, const Text& title, Long style, Long timeOut, bool topMost) {
    return UserInteractionOrNew()->MessageBox(text, style, title, timeOut, topMost, u"[-none-]", {},
                                              LookupGenericHWnd(u"MainWindow"), {});
}

Long ControlMessage(Long textId, Long titleId, Long style, bool topMost) {
    return ControlMessage(LanguageText(textId), LanguageText(titleId), style, 0, topMost);
}

std::shared_ptr<ISubclass> ControlSubclassClient() {
    return platform::com::threadModule<ClientModule>("vlkGen.kefControl.client").client;
}

}  // namespace vlkGen::detail
