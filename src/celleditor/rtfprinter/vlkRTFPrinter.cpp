#include "vlkCellEd/vlkRTFPrinter.h"

#include <charconv>
#include <cmath>
#include <random>
#include <vector>

#include "platform/base/errors/Error.h"
#include "platform/com/Dispatch.h"
#include "platform/files/Files.h"
#include "platform/gdi/HandleNumbers.h"
#include "platform/gdi/bitmaps/Metafile.h"
#include "platform/richtext/TextControl.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/celleditor/rtfprinter/RtfControl.h"
#include "src/common/Operation.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkGen/kefFiles.h"

namespace vlkCellEd {

using namespace platform;
namespace gdi = platform::gdi;
namespace rt = platform::richtext;

namespace {

constexpr double kTwipsPerUnit = 5.67;
constexpr Long kMaxTwips = 32766;
constexpr int kNameTries = 100;

Long twips(double units) {
    const double t = std::round(units * kTwipsPerUnit);
    return t > kMaxTwips ? kMaxTwips : Long(t);
}

Text tempFolder() {
    if (auto files = library().Files) return files->SystemTempDirectory();
    return vlkGen::kefFiles().SystemTempDirectory();
}

// The names' source, seeded once per thread from the system's entropy:
// opening the entropy device for every cell cost more than the file itself.
std::mt19937_64& nameSource() {
    thread_local std::mt19937_64 random = [] {
        std::random_device seed;
        return std::mt19937_64(uint64_t(seed()) << 32 | seed());
    }();
    return random;
}

// A new empty file of its own in the temporary folder, left open in file
// for the metafile's bytes: the file is opened once, by the create that
// makes it. The exclusive create is what keeps it ours (a name another
// process took or planted is skipped); the random name only makes such
// clashes rare. The folder is made only when a name could not be created
// in it, not for every cell.
Text newMetafilePath(files::File& file) {
    const Text folder = tempFolder();
    std::mt19937_64& random = nameSource();
    bool folderMade = false;
    for (int i = 0; i < kNameTries; ++i) {
        const uint64_t n = random();
        char digits[17];
        auto [end, ec] = std::to_chars(digits, digits + 16, n, 16);
        const Text path = folder + fromUtf8(std::string_view(digits, size_t(end - digits))) + u".wmf";
        if (file.open(path, files::GENERIC_WRITE, 0, files::CREATE_NEW)) return path;
        if (!folderMade) {
            folderMade = true;
            files::createDirectories(folder);
        }
    }
    raise(err::PathFileAccessError, Text(vlkRTFPrinter::ClassName));
}

// The recorded metafile's bytes into its file, which is closed.
bool writeMetafile(files::File& file, gdi::HENHMETAFILE emf) {
    std::vector<uint8_t> bytes(gdi::GetEnhMetaFileBits(emf, 0, nullptr));
    size_t done = 0;
    const bool written = !bytes.empty() &&
                         gdi::GetEnhMetaFileBits(emf, gdi::UINT(bytes.size()), bytes.data()) == bytes.size() &&
                         file.write(bytes.data(), bytes.size(), done) && done == bytes.size();
    return file.close() && written;
}

}  // namespace

__vlkRTFPrinter::~__vlkRTFPrinter() = default;

vlkRTFPrinter::vlkRTFPrinter() { WorkingTextControl(); }
vlkRTFPrinter::~vlkRTFPrinter() = default;

void vlkRTFPrinter::PrintRTF(Text& iRTF, Long iHDC, Long iX1, Long iY1, Long iX2, Long iY2) {
    vlk::common::Operation op{ClassName, u"PrintRTF", [this] { events_.raise(&__vlkRTFPrinter::PleaseTerminate); }};
    std::shared_ptr<rt::TextControl> control;
    gdi::HDC target = nullptr, meta = nullptr;
    Text path;
    files::File file;
    const bool direct = UseTXPrinting() && iY2 * kTwipsPerUnit < kMaxTwips;
    op.step([&] {
        control = WorkingTextControl();
        const gdi::HDC dc = gdi::dcFromHandle(iHDC);
        if (direct) {
            target = dc;
            return;
        }
        path = newMetafilePath(file);
        // The frame's corner lies where the control puts the page's corner
        // (the paper's edge, outside the printable area), so played into the
        // cell the text lands where straight printing puts it.
        const int dpiX = std::max(gdi::GetDeviceCaps(dc, gdi::LOGPIXELSX), 1);
        const int dpiY = std::max(gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY), 1);
        const int left = -gdi::MulDiv(gdi::GetDeviceCaps(dc, gdi::PHYSICALOFFSETX), 2540, dpiX);
        const int top = -gdi::MulDiv(gdi::GetDeviceCaps(dc, gdi::PHYSICALOFFSETY), 2540, dpiY);
        const gdi::RECT frame{left, top, left + std::abs(iX2 - iX1) * 10, top + std::abs(iY2 - iY1) * 10};
        // Recorded in memory and written into the file made for it above.
        meta = gdi::CreateEnhMetaFile(dc, Text(), &frame, Text(u"vlkCellEd\0RTF\0", 14));
        if (!meta) raise(err::PathFileAccessError, Text(ClassName));
        target = meta;
    });
    const bool report = GenRegistry()->ValueBoolean(u"DontSuppressTXControlErrors", false, vlk::kStdKeyPath,
                                                    vlk::VLKREGISTRYWRITEBACK::WriteBack);
    // Unless errors are asked for, a failing step is passed over silently.
    auto step = [&](auto&& body) {
        if (report) {
            op.step(body);
            return;
        }
        if (op.left()) return;
        try {
            body();
        } catch (const Error&) {
        }
    };
    if (control && target) {
        rt::TextControl& c = *control;
        step([&] { c.setText(u""); });
        step([&] { c.setPrintDevice(target); });
        step([&] { c.setSelStart(0); });
        step([&] { c.setSelLength(-1); });
        step([&] { c.setFormatWidth(kMaxTwips); });
        step([&] { c.setFormatHeight(kMaxTwips); });
        step([&] { c.setPrintOption(1); });
        for (auto edge : {rt::TextControl::Left, rt::TextControl::Top, rt::TextControl::Right, rt::TextControl::Bottom})
            step([&] { c.setPageMargin(edge, 0); });
        // The text ends with the last line that fits the cell whole: a line
        // the cell's edge would cut through its letters is not drawn.
        if (direct) {
            step([&] { c.setFormatWidth(twips(iX2)); });
            step([&] { c.setFormatHeight(twips(iY2)); });
            step([&] { c.setPageMargin(rt::TextControl::Left, twips(iX1)); });
            step([&] { c.setPageMargin(rt::TextControl::Top, twips(iY1)); });
        } else {
            step([&] { c.setFormatWidth(twips(iX2 - iX1)); });
            step([&] { c.setFormatHeight(twips(iY2 - iY1)); });
        }
        step([&] { c.setSelStart(0); });
        step([&] { c.setSelLength(-1); });
        step([&] { SetControlRTF(c, iRTF, TXTextControlMajorVersion); });
        step([&] { c.setSelStart(0); });
        step([&] { c.setSelLength(-1); });
        step([&] { c.printPage(1); });
        c.setPrintDevice(nullptr);
    }
    if (meta) {
        const gdi::HENHMETAFILE emf = gdi::CloseEnhMetaFile(meta);
        const bool written = emf && writeMetafile(file, emf);
        if (emf) gdi::DeleteEnhMetaFile(emf);
        step([&] {
            if (!written) raise(err::PathFileAccessError, Text(ClassName));
            iRTF = path;
        });
    } else if (direct) {
        // Never hand the caller its own text back: it would take a text for
        // a file.
        iRTF.clear();
    }
    // The caller deletes only a file it was handed: one it was not given
    // goes here.
    if (!path.empty() && iRTF != path) {
        file.close();
        files::deleteFile(path);
    }
}

const com::DispatchTable* vlkRTFPrinter::dispatchTable() const noexcept {
    using C = vlkRTFPrinter;
    using com::Args;
    using com::VbGet;
    using com::VbLet;
    using com::VbMethod;
    static const com::DispatchTable table = com::dispatchTableOf<C>(ClassName, {
        {u"TXTextControlMajorVersion", VbGet, [](C& c) { return c.TXTextControlMajorVersion; }},
        {u"TXTextControlMajorVersion", VbLet, [](C& c, Args a) { c.TXTextControlMajorVersion = a[0].toLong(); }, 1},
        {u"PrintRTF", VbMethod,
         [](C& c, Args a) {
             Text rtf = a[0].toText();
             c.PrintRTF(rtf, a[1].toLong(), a[2].toLong(), a[3].toLong(), a[4].toLong(), a[5].toLong());
             a[0] = rtf;
         },
         6},
    });
    return &table;
}

}  // namespace vlkCellEd
