// kefGeneric's pictures, units and paths: loading pictures through the
// graphics filter or the system loader, millimetres and screen pixels, font
// sizes of RTF texts, picture paths relative to the data folder, path and
// record tests, folders, the lock keys and waiting.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/Digits.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/files/Files.h"
#include "platform/imaging/Imaging.h"
#include "platform/imaging/StdPicture.h"
#include "platform/system/System.h"
#include "platform/win/messages/Input.h"
#include "platform/win/messages/Message.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/files/FileServices.h"
#include "src/gen/ports/SharedObjects.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"

namespace vlkGen {

using namespace platform;

namespace {

constexpr TextView GraphFilterProgID = u"vlkGFLLead.kefGFLead";
constexpr Long TwipsPerCentimetre = 567;

// Multiplies and divides in 64 bits, rounding halves away from zero; -1 for
// a zero divisor or a result beyond 32 bits, as the classic call answers.
Long MulDiv(int64_t number, int64_t numerator, int64_t denominator) {
    if (denominator == 0) return -1;
    const int64_t product = number * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const uint64_t p = product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
    const uint64_t d = denominator < 0 ? 0 - static_cast<uint64_t>(denominator) : static_cast<uint64_t>(denominator);
    const uint64_t q = (p + d / 2) / d;
    if (q > 0x7FFFFFFFu + (negative ? 1u : 0u)) return -1;
    return negative ? static_cast<Long>(-static_cast<int64_t>(q)) : static_cast<Long>(q);
}

// The millimetre value in ten-thousandths as a 32-bit whole number.
Long scaledMillimetres(Currency value) {
    if (value.raw() > INT32_MAX || value.raw() < INT32_MIN) raise(err::Overflow);
    return static_cast<Long>(value.raw());
}

Long screenFactor(bool vertical) {
    const GenModule& m = gen();
    return vertical ? m.twipsPerPixelY : m.twipsPerPixelX;
}

// The handle of the picture a picture box (or anything with a Picture)
// shows; 0 for none.
Long boxPictureHandle(const ObjectRef& box) {
    Variant picture = com::invoke(box, u"Picture", com::VbGet, {});
    if (!picture.isObject() || !picture.toObject()) return 0;
    return com::invoke(picture.toObject(), u"Handle", com::VbGet, {}).toLong();
}

Long boxPictureSize(const ObjectRef& box, TextView which) {
    Variant picture = com::invoke(box, u"Picture", com::VbGet, {});
    if (!picture.isObject() || !picture.toObject()) return 0;
    return com::invoke(picture.toObject(), which, com::VbGet, {}).toLong();
}

using platform::isDigit;

bool startsWith(TextView text, TextView prefix) { return text.substr(0, prefix.size()) == prefix; }

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// "\clipart\" in any case, either separator on either side.
bool hasClipArtFolder(const Text& path) {
    const Text folded = LCase(path);
    for (size_t at = 0; at + 9 <= folded.size(); ++at) {
        if (isSeparator(folded[at]) && isSeparator(folded[at + 8]) && folded.compare(at + 1, 7, u"clipart") == 0) {
            return true;
        }
    }
    return false;
}

// Every "\clipart\" (this case) becomes "\clipart\archiv\", the archive
// taking the separator that follows "clipart".
Text withArchiveFolder(const Text& path) {
    Text out;
    size_t at = 0;
    while (at < path.size()) {
        if (at + 9 <= path.size() && isSeparator(path[at]) && isSeparator(path[at + 8]) &&
            path.compare(at + 1, 7, u"clipart") == 0) {
            out.append(path, at, 9);
            out += u"archiv";
            out += path[at + 8];
            at += 9;
        } else {
            out += path[at++];
        }
    }
    return out;
}

using platform::decimal;

}  // namespace

bool kefGeneric::filterReady() {
    if (filter_) return true;
    ObjectRef object = com::CreateObject(GraphFilterProgID);
    filter_ = com::queryInterface<IStdGraphFilter>(object);
    filterObject_ = std::move(object);
    return filter_ != nullptr;
}

ObjectRef kefGeneric::LoadPicture(const Text& pPathName) {
    Text path = pPathName;
    try {
        if (filterReady()) {
            Long hWnd = 0;
            if (ObjectRef picture = filter_->LoadPicture(path, &hWnd)) return picture;
        }
    } catch (...) {
        // An outside filter may fail any way; the system loader still may.
    }
    try {
        return imaging::MakePicture(imaging::LoadPicture(pPathName));
    } catch (...) {
        return {};
    }
}

bool kefGeneric::LoadPictureBox(const Text& pPathName, ObjectRef pPicBox, bool pResize, bool pFixRatio) {
    if (!FilesOrNew()->FileExist(pPathName)) return false;
    if (!filterReady()) raise(err::CantCreateObject);
    Text empty;
    if (filter_->CanLoad(empty)) {
        filter_->AutoResize(pResize);
        filter_->FixRatio(pFixRatio);
        Text path = pPathName;
        Long hWnd = 0;
        filter_->LoadPictureBox(path, pPicBox, &hWnd);
        if (boxPictureHandle(pPicBox) != 0) return true;
    }
    // The size of the box's present, empty picture only picks an icon's image.
    const Long width = boxPictureSize(pPicBox, u"Width");
    const Long height = boxPictureSize(pPicBox, u"Height");
    ObjectRef picture = imaging::MakePicture(imaging::LoadPicture(pPathName, width, height));
    com::invoke(pPicBox, u"Picture", com::VbSet, {Variant(picture)});
    return true;
}

Long kefGeneric::MMtPX(Currency pValue) {
    return MulDiv(scaledMillimetres(pValue), TwipsPerCentimetre, int64_t(screenFactor(false)) * 10000);
}
Long kefGeneric::MMtPY(Currency pValue) {
    return MulDiv(scaledMillimetres(pValue), TwipsPerCentimetre, int64_t(screenFactor(true)) * 10000);
}
Currency kefGeneric::PtMMX(Long pValue) {
    return Currency::fromRaw(MulDiv(pValue, int64_t(screenFactor(false)) * 10000, TwipsPerCentimetre));
}
Currency kefGeneric::PtMMY(Long pValue) {
    return Currency::fromRaw(MulDiv(pValue, int64_t(screenFactor(true)) * 10000, TwipsPerCentimetre));
}

void kefGeneric::ScaleRTF2(Text& pbkRTFText, Currency pFactor) {
    const Text& in = pbkRTFText;
    Text out;
    out.reserve(in.size());
    size_t copied = 0;
    size_t at = in.find(u"\\fs");
    while (at != Text::npos) {
        size_t next = at + 3;
        if (at == 0 || in[at - 1] != u'\\') {
            size_t end = next;
            while (end < in.size() && isDigit(in[end])) ++end;
            // Eighteen digits keep the product within 128 bits and the
            // result text short; longer runs are no font size.
            if (end > next && end - next <= 18) {
                int64_t v = 0;
                for (size_t i = next; i < end; ++i) v = v * 10 + (in[i] - u'0');
                // Int(v * factor + 0.5) in ten-thousandths.
                const __int128 scaled = static_cast<__int128>(v) * pFactor.raw() + Currency::Scale / 2;
                __int128 whole = scaled / Currency::Scale;
                if (scaled < 0 && scaled % Currency::Scale != 0) --whole;
                if (v != 0 && whole >= 0 && whole <= INT64_MAX) {
                    out.append(in, copied, next - copied);
                    out += decimal(static_cast<int64_t>(whole));
                    copied = end;
                }
            }
            next = end;
        }
        at = in.find(u"\\fs", next);
    }
    out.append(in, copied, Text::npos);
    pbkRTFText = std::move(out);
}

Text kefGeneric::ScaleRTF(const Text& pRTFText, Currency pFactor) {
    Text copy = pRTFText;
    ScaleRTF2(copy, pFactor);
    return copy;
}

Text kefGeneric::RelativePathToRealPath(const Text& iRelativePath, bool /*iUseArchive*/) {
    std::shared_ptr<kefFiles> f = FilesOrNew();
    const Text& data = gen().XRDataPath;
    Text path = iRelativePath;
    if (!startsWith(path, u"\\\\")) {
        if (startsWith(path, u".")) path.erase(0, 1);
        if (startsWith(LCase(path), u"\\xrdata\\")) {
            path = f->PathName(data, path.substr(8));
        } else if (startsWith(path, u"\\")) {
            const Text rest = path.substr(1);
            const Text inData = f->PathName(data, rest);
            const Text inClipArt = f->PathName(f->PathName(data, u"clipart"), rest);
            if (f->FileExist(inData)) {
                path = inData;
            } else if (f->FileExist(inClipArt)) {
                path = inClipArt;
            } else {
                path = inData;
            }
        }
    }
    if (f->FileExist(path) || !hasClipArtFolder(path)) return path;
    const Text archive = withArchiveFolder(path);
    return f->FileExist(archive) ? archive : path;
}

bool kefGeneric::IsPath(const Text& pStr) {
    return Like(pStr, u"?:\\*") || Like(pStr, u"\\\\*\\*") || startsWith(pStr, u"/");
}

bool kefGeneric::IsStrucString(const Text& pStr) { return Like(pStr, u"*<*>*</*>*"); }

void kefGeneric::Makedir(const Text& pdir) {
    Text dir = pdir;
    if (!dir.empty() && (dir.back() == u'\\' || dir.back() == u'/')) dir.pop_back();
    if (dir.empty() || files::folderExists(dir)) return;
    if (!files::createDirectories(dir)) detail::raiseLastFileError(ClassName);
}

Text kefGeneric::KeyState(const Text& pKeyState) {
    constexpr int Locks[3] = {0x90 /* NumLock */, 0x14 /* CapsLock */, 0x91 /* ScrollLock */};
    win::BYTE state[256] = {};
    win::GetKeyboardState(state);
    Text result;
    for (int key : Locks) result += Chr(state[key]);
    if (!pKeyState.empty()) {
        for (size_t i = 0; i < 3; ++i) state[Locks[i]] = i < pKeyState.size() && pKeyState[i] == u'1' ? 49 : 48;
        win::SetKeyboardState(state);
    }
    return result;
}

void kefGeneric::wait(float pSeconds, bool pDoNotBlock) {
    const double ms = std::nearbyint(static_cast<double>(pSeconds) * 1000.0);
    if (!(ms > 0) || ms > 4294967295.0) return;
    const auto total = static_cast<uint32_t>(ms);
    if (!pDoNotBlock) {
        if (win::IsManualClock()) {
            win::AdvanceClock(total);
        } else {
            system::Sleep(total);
        }
        return;
    }
    const win::DWORD start = win::GetTickCount();
    for (;;) {
        win::DoEvents();
        // Unsigned difference: the counter's wrap-around does not stretch it.
        const uint32_t elapsed = win::GetTickCount() - start;
        if (elapsed >= total) return;
        // Under the manual clock of tests the clock moves instead of the
        // thread; otherwise the loop gives the processor back between rounds.
        if (win::IsManualClock()) {
            win::AdvanceClock(std::min<uint32_t>(total - elapsed, 10));
        } else {
            system::Sleep(1);
        }
    }
}

}  // namespace vlkGen
