#include "src/shell/skin/cSkinConfiguration.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/base/Conversions.h"
#include "platform/base/Error.h"
#include "platform/base/Variant.h"
#include "platform/gdi/StdFont.h"
#include "platform/imaging/StdPicture.h"
#include "platform/xml/Xml.h"
#include "src/common/Operation.h"
#include "src/common/modDebugger.h"
#include "platform/win/Menu.h"
#include "src/shell/skin/KitErrors.h"
#include "src/shell/skin/cNeoCaption.h"

namespace JUX {

using vlk::common::Operation;
namespace xml = platform::xml;

namespace {

constexpr char16_t kClass[] = u"cSkinConfiguration";

Long readLong(TextView text) { return platform::CLng(platform::Variant(text)); }

// The effects' values are 32-bit reals: a decimal beyond their range is an
// overflow, not an infinity that could never be written back.
float readSingle(TextView text) {
    const double value = skinvalues::ReadDecimal(text);
    if (std::fabs(value) > double(std::numeric_limits<float>::max())) platform::raise(platform::err::Overflow);
    return float(value);
}

Text writeBool(bool value) { return value ? u"yes" : u"no"; }

void unknownAttribute(TextView name) {
    Text line = u"unknown attribute: ";
    line += name;
    vlk::common::WriteDebugLog(line);
}

[[noreturn]] void raiseDocumentError(Text description) {
    platform::raise(cSkinConfiguration::ErrSkinDocument, detail::KitErrorSource(kClass), std::move(description));
}

FontRef newFont() { return std::make_shared<platform::gdi::StdFont>(); }

void storeFont(xml::Node parent, const FontRef& font) {
    xml::Node element = parent.appendElement(u"Font");
    const FontRef f = font ? font : newFont();
    element.setAttribute(u"name", f->Name());
    element.setAttribute(u"size", skinvalues::WriteDecimal(f->Size().toDouble()));
    element.setAttribute(u"bold", writeBool(f->Bold()));
    element.setAttribute(u"italic", writeBool(f->Italic()));
    element.setAttribute(u"underline", writeBool(f->Underline()));
    element.setAttribute(u"strikethrough", writeBool(f->Strikethrough()));
    element.setAttribute(u"charSet", platform::CStr(Long(f->Charset())));
}

}  // namespace

namespace skinvalues {

bool ReadBool(TextView text) {
    const std::size_t first = text.find_first_not_of(u' ');
    if (first == TextView::npos) return false;
    const TextView trimmed = text.substr(first, text.find_last_not_of(u' ') - first + 1);
    if (trimmed.size() != 3) return false;
    Text upper(trimmed);
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    return upper == u"YES";
}

bool ReadStrictBool(TextView text) {
    if (text.size() != 3) return false;
    Text lower(text);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return lower == u"yes";
}

double ReadDecimal(TextView text) {
    if (text.find(u'.') == TextView::npos) return platform::CDbl(platform::Variant(text));
    // The point is the decimal point whatever the user's locale says.
    std::string ascii;
    for (char16_t c : text) {
        if (c > 0x7F) platform::raise(platform::err::TypeMismatch);
        ascii += char(c);
    }
    const std::size_t first = ascii.find_first_not_of(' ');
    const std::size_t last = ascii.find_last_not_of(' ');
    if (first == std::string::npos) platform::raise(platform::err::TypeMismatch);
    const char* begin = ascii.data() + first;
    const char* end = ascii.data() + last + 1;
    if (*begin == '+') ++begin;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) platform::raise(platform::err::TypeMismatch);
    return value;
}

// The shortest text of the value in its own precision.
template <class Real>
Text shortestDecimal(Real value) {
    if (value == 0) return u"0";  // also for -0, which would not read back the same
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return platform::fromUtf8(std::string_view(buffer, std::size_t(result.ptr - buffer)));
}

Text WriteDecimal(double value) { return shortestDecimal(value); }
Text WriteDecimal(float value) { return shortestDecimal(value); }

}  // namespace skinvalues

cSkinConfiguration::cSkinConfiguration() { SetDefaults(); }

cSkinConfiguration::~cSkinConfiguration() = default;

void cSkinConfiguration::SetDefaults() {
    Operation op{kClass, u"SetDefaults", [this] { raiseTerminate(); }};
    op.step([&] {
        activeCaptionColor_ = 13421772;
        inActiveCaptionColor_ = 10066329;
        captionFont_ = newFont();
        activeMenuColor_ = 0;
        activeMenuColorOver_ = 0;
        inActiveMenuColor_ = 8421504;
        menuBackgroundColor_ = 16777215;
        menuFont_ = newFont();
        borderHasInactiveVersion_ = false;
        leftBorderWidth_ = rightBorderWidth_ = 0;
        topSizingBorderHeight_ = bottomSizingBorderHeight_ = 0;
        drawTitle_ = true;
        titleStartOffsetY_ = 0;
        controlButtonHasInactiveVersion_ = false;
        customControlButtonPosition_ = false;
        controlButtonOffsetX_ = controlButtonOffsetY_ = 0;
        menuStartOffsetY_ = menuStartOffsetX_ = 0;
        name_.clear();
        colourise_ = false;
        hue_ = saturation_ = 0;
        adjustRGB_ = false;
        percentRed_ = percentBlue_ = percentGreen_ = 0;
        transparentColor_ = -1;
    });
}

template <class Reader>
void cSkinConfiguration::readAttributes(const xml::Node& element, TextView procedure, Reader&& read) {
    Operation op{kClass, procedure, [this] { raiseTerminate(); }};
    for (const auto& attribute : element.attributes()) {
        op.step([&] {
            if (!read(attribute.first, attribute.second)) unknownAttribute(attribute.first);
        });
    }
}

void cSkinConfiguration::restoreCaption(const xml::Node& element) {
    readAttributes(element, u"restoreCaption", [this](const Text& name, const Text& value) {
        if (name == u"activeLeftEnd") activeLeftEnd_ = readLong(value);
        else if (name == u"activeRightStart") activeRightStart_ = readLong(value);
        else if (name == u"activeRightEnd") activeRightEnd_ = readLong(value);
        else if (name == u"inactiveOffset") inactiveOffset_ = readLong(value);
        else if (name == u"activeColor") activeCaptionColor_ = readLong(value);
        else if (name == u"inactiveColor") inActiveCaptionColor_ = readLong(value);
        else if (name == u"titleStartOffsetY") titleStartOffsetY_ = readLong(value);
        else if (name == u"drawTitle") drawTitle_ = skinvalues::ReadBool(value);
        else return false;
        return true;
    });
    if (!element.hasChildren()) return;
    if (const xml::Node font = element.select(u"Font")) {
        if (FontRef f = restoreFont(font)) captionFont_ = std::move(f);
    }
}

void cSkinConfiguration::restoreButtons(const xml::Node& element) {
    readAttributes(element, u"restoreButtons", [this](const Text& name, const Text& value) {
        if (name == u"buttonWidth") buttonWidth_ = readLong(value);
        else if (name == u"buttonHeight") buttonHeight_ = readLong(value);
        else if (name == u"controlButtonHasInactiveVersion") controlButtonHasInactiveVersion_ = skinvalues::ReadBool(value);
        else if (name == u"customControlButtonPosition") customControlButtonPosition_ = skinvalues::ReadBool(value);
        else if (name == u"controlButtonOffsetX") controlButtonOffsetX_ = readLong(value);
        else if (name == u"controlButtonOffsetY") controlButtonOffsetY_ = readLong(value);
        else return false;
        return true;
    });
}

void cSkinConfiguration::restoreMenu(const xml::Node& element) {
    readAttributes(element, u"restoreMenu", [this](const Text& name, const Text& value) {
        if (name == u"activeMenuColor") activeMenuColor_ = readLong(value);
        else if (name == u"activeMenuColorOver") activeMenuColorOver_ = readLong(value);
        else if (name == u"inActiveMenuColor") inActiveMenuColor_ = readLong(value);
        else if (name == u"menuBackgroundColor") menuBackgroundColor_ = readLong(value);
        else if (name == u"menuStartOffsetX") menuStartOffsetX_ = readLong(value);
        else if (name == u"menuStartOffsetY") menuStartOffsetY_ = readLong(value);
        else return false;
        return true;
    });
    if (!element.hasChildren()) return;
    if (const xml::Node font = element.select(u"Font")) {
        if (FontRef f = restoreFont(font)) menuFont_ = std::move(f);
    }
}

void cSkinConfiguration::restoreEffects(const xml::Node& element) {
    readAttributes(element, u"restoreEffects", [this](const Text& name, const Text& value) {
        if (name != u"transparentColor") return false;
        transparentColor_ = readLong(value);
        return true;
    });
    for (const xml::Node& child : element.children()) {
        if (child.kind() != xml::NodeKind::Element) continue;
        const Text name = child.name();
        if (name == u"Colourise") {
            readAttributes(child, u"restoreEffects", [this](const Text& n, const Text& value) {
                if (n == u"active") colourise_ = skinvalues::ReadBool(value);
                else if (n == u"hue") hue_ = readSingle(value);
                else if (n == u"saturation") saturation_ = readSingle(value);
                else return false;
                return true;
            });
        } else if (name == u"AdjustRGB") {
            readAttributes(child, u"restoreEffects", [this](const Text& n, const Text& value) {
                if (n == u"active") adjustRGB_ = skinvalues::ReadBool(value);
                else if (n == u"percentRed") percentRed_ = readSingle(value);
                else if (n == u"percentGreen") percentGreen_ = readSingle(value);
                else if (n == u"percentBlue") percentBlue_ = readSingle(value);
                else return false;
                return true;
            });
        }
    }
}

void cSkinConfiguration::restoreBorders(const xml::Node& element) {
    readAttributes(element, u"restoreBorders", [this](const Text& name, const Text& value) {
        if (name == u"borderHasInactiveVersion") borderHasInactiveVersion_ = skinvalues::ReadStrictBool(value);
        else if (name == u"leftBorderWidth") leftBorderWidth_ = readLong(value);
        else if (name == u"rightBorderWidth") rightBorderWidth_ = readLong(value);
        else if (name == u"topSizingBorderHeight") topSizingBorderHeight_ = readLong(value);
        else if (name == u"bottomSizingBorderHeight") bottomSizingBorderHeight_ = readLong(value);
        else return false;
        return true;
    });
}

FontRef cSkinConfiguration::restoreFont(const xml::Node& element) {
    FontRef font = newFont();
    readAttributes(element, u"restoreFont", [&font](const Text& name, const Text& value) {
        if (name == u"name") font->Name(value);
        else if (name == u"size") font->Size(platform::Currency::fromDouble(skinvalues::ReadDecimal(value)));
        else if (name == u"bold") font->Bold(skinvalues::ReadBool(value));
        else if (name == u"italic") font->Italic(skinvalues::ReadBool(value));
        else if (name == u"underline") font->Underline(skinvalues::ReadBool(value));
        else if (name == u"strikethrough") font->Strikethrough(skinvalues::ReadBool(value));
        else if (name == u"charSet") font->Charset(platform::CInt(readLong(value)));
        else return false;
        return true;
    });
    return font;
}

void cSkinConfiguration::Restore(const Text& xmlText, PictureRef caption, PictureRef borders) {
    Operation op{kClass, u"Restore", [this] { raiseTerminate(); }};
    op.step([&] {
        caption_ = std::move(caption);
        borders_ = std::move(borders);
        SetDefaults();
    });
    std::optional<xml::Document> document;
    op.step([&] {
        xml::ParseLimits limits;
        limits.maxBytes = MaxDocumentBytes;
        limits.maxDepth = MaxDocumentDepth;
        limits.refuseDoctype = true;
        xml::ParseError error;
        document = xml::Document::parse(xmlText, limits, error);
        if (!document) {
            Text description = u"The XML document could not be loaded: ";
            description += error.reason;
            description += u" at position ";
            description += platform::CStr(error.position);
            raiseDocumentError(std::move(description));
        }
    });
    if (!document) return;
    xml::Node skin;
    op.step([&] {
        skin = document->select(u"//NeoCaptionSkin");
        if (!skin) raiseDocumentError(u"NeoCaptionSkin element not found in XML document.");
    });
    if (!skin) return;
    for (const xml::Node& child : skin.children()) {
        if (child.kind() != xml::NodeKind::Element) continue;
        op.step([&] {
            const Text name = child.name();
            if (name == u"Name") {
                const auto texts = child.children();
                name_ = texts.empty() ? Text() : texts.front().text();
            } else if (name == u"Caption") {
                restoreCaption(child);
            } else if (name == u"Buttons") {
                restoreButtons(child);
            } else if (name == u"Menu") {
                restoreMenu(child);
            } else if (name == u"Effects") {
                restoreEffects(child);
            } else if (name == u"Borders") {
                restoreBorders(child);
            }
        });
    }
}

Text cSkinConfiguration::Store() {
    Text out;
    Operation op{kClass, u"Store", [this] { raiseTerminate(); }};
    op.step([&] {
        using platform::CStr;
        xml::Document document(u"NeoCaptionSkin");
        xml::Node root = document.root();
        xml::Node name = root.appendElement(u"Name");
        if (!name_.empty()) name.appendText(name_);

        xml::Node caption = root.appendElement(u"Caption");
        caption.setAttribute(u"activeLeftEnd", CStr(activeLeftEnd_));
        caption.setAttribute(u"activeRightStart", CStr(activeRightStart_));
        caption.setAttribute(u"activeRightEnd", CStr(activeRightEnd_));
        caption.setAttribute(u"inactiveOffset", CStr(inactiveOffset_));
        caption.setAttribute(u"activeColor", CStr(activeCaptionColor_));
        caption.setAttribute(u"inactiveColor", CStr(inActiveCaptionColor_));
        caption.setAttribute(u"drawTitle", writeBool(drawTitle_));
        caption.setAttribute(u"titleStartOffsetY", CStr(titleStartOffsetY_));
        storeFont(caption, captionFont_);

        xml::Node buttons = root.appendElement(u"Buttons");
        buttons.setAttribute(u"buttonWidth", CStr(buttonWidth_));
        buttons.setAttribute(u"buttonHeight", CStr(buttonHeight_));
        buttons.setAttribute(u"controlButtonHasInactiveVersion", writeBool(controlButtonHasInactiveVersion_));
        buttons.setAttribute(u"customControlButtonPosition", writeBool(customControlButtonPosition_));
        buttons.setAttribute(u"controlButtonOffsetX", CStr(controlButtonOffsetX_));
        buttons.setAttribute(u"controlButtonOffsetY", CStr(controlButtonOffsetY_));

        xml::Node menu = root.appendElement(u"Menu");
        menu.setAttribute(u"activeMenuColor", CStr(activeMenuColor_));
        menu.setAttribute(u"activeMenuColorOver", CStr(activeMenuColorOver_));
        menu.setAttribute(u"inActiveMenuColor", CStr(inActiveMenuColor_));
        menu.setAttribute(u"menuBackgroundColor", CStr(menuBackgroundColor_));
        menu.setAttribute(u"menuStartOffsetY", CStr(menuStartOffsetY_));
        menu.setAttribute(u"menuStartOffsetX", CStr(menuStartOffsetX_));
        storeFont(menu, menuFont_);

        xml::Node borders = root.appendElement(u"Borders");
        borders.setAttribute(u"borderHasInactiveVersion", writeBool(borderHasInactiveVersion_));
        borders.setAttribute(u"leftBorderWidth", CStr(leftBorderWidth_));
        borders.setAttribute(u"rightBorderWidth", CStr(rightBorderWidth_));
        borders.setAttribute(u"topSizingBorderHeight", CStr(topSizingBorderHeight_));
        borders.setAttribute(u"bottomSizingBorderHeight", CStr(bottomSizingBorderHeight_));

        xml::Node effects = root.appendElement(u"Effects");
        effects.setAttribute(u"transparentColor", CStr(transparentColor_));
        xml::Node colourise = effects.appendElement(u"Colourise");
        colourise.setAttribute(u"active", writeBool(colourise_));
        colourise.setAttribute(u"hue", skinvalues::WriteDecimal(hue_));
        colourise.setAttribute(u"saturation", skinvalues::WriteDecimal(saturation_));
        xml::Node adjust = effects.appendElement(u"AdjustRGB");
        adjust.setAttribute(u"active", writeBool(adjustRGB_));
        adjust.setAttribute(u"percentRed", skinvalues::WriteDecimal(percentRed_));
        adjust.setAttribute(u"percentBlue", skinvalues::WriteDecimal(percentBlue_));
        adjust.setAttribute(u"percentGreen", skinvalues::WriteDecimal(percentGreen_));

        out = document.serialise();
    });
    return out;
}

void cSkinConfiguration::DrawSample(Long hWnd, platform::gdi::HDC hdc, Long lLeft, Long lTop, Long lWidth,
                                    Long lHeight, bool active) {
    Operation op{u"cSkinConfiguration", u"DrawSample", [this] { raiseTerminate(); }};
    op.step([&] {
        if (!sample_) sample_ = cNeoCaption::New();
        // Fresh copies of the bitmaps and colours each time, so the effects
        // never pile up over repeated samples.
        sample_->PrepareSample(*this);
    });
    op.step([&] {
        if (colourise_) sample_->Colourise(hue_, saturation_);
        if (adjustRGB_) sample_->AdjustRGB(percentRed_, percentGreen_, percentBlue_);
    });
    op.step([&] {
        const auto menu = static_cast<Long>(hWnd ? platform::win::GetMenu(static_cast<platform::win::HWND>(hWnd)) : 0);
        sample_->NCPaint(hdc, hWnd, lLeft, lTop, lLeft + lWidth, lTop + lHeight, platform::Variant(menu), active, true);
    });
}

}  // namespace JUX
