// The settings block codec against the documented byte layout, the paper
// table against libcups's own media table, and the IPP translation.
#include <cups/cups.h>
#include <cups/pwg.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/print/DevMode.h"
#include "tests/platform/print/PrintTestSupport.h"

using namespace platform;
using namespace platform::print;
using printtest::BlockBuilder;

namespace {

// A block as a driver stored it: every public member set at its documented
// offset, bytes after the names' terminators, and a private part with the
// extra zero byte the engine's records carry.
Bytes storedBlock() {
    BlockBuilder b;
    b.text(0, "Etiketten \xE4").put16(30, 0x55AA);  // 0xE4 is "ä"; garbage behind the terminator
    b.put16(32, 0x0401).put16(34, 0x0600).put16(36, 156).put16(38, 24);
    b.put32(40, DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_FORMNAME);
    b.put16(44, DMORIENT_LANDSCAPE).put16(46, 9).put16(48, 2970).put16(50, 2100).put16(52, 100);
    b.put16(54, 3).put16(56, DMBIN_MANUAL).put16(58, DMRES_HIGH).put16(60, DMCOLOR_COLOR).put16(62, DMDUP_HORIZONTAL);
    b.put16(64, 600).put16(66, 2).put16(68, DMCOLLATE_TRUE).text(70, "A4");
    b.put16(102, 96).put32(104, 24).put32(108, 1024).put32(112, 768).put32(116, 4).put32(120, 60);
    b.put32(124, 1).put32(128, 2).put32(132, 3).put32(136, 4).put32(140, 0x11111111).put32(144, 0x22222222);
    b.put32(148, 0xCAFEF00D).put32(152, 0xDEADBEEF);
    Bytes bytes = b.bytes;
    for (int i = 0; i < 24; ++i) bytes.push_back(Byte(0xC0 + i));
    bytes.push_back(0);
    return bytes;
}

}  // namespace

TEST(DevModeCodec, ReadsTheDocumentedLayoutAndWritesItBackByteForByte) {
    const Bytes stored = storedBlock();
    auto block = decodeDevMode(stored);
    ASSERT_TRUE(block);
    const DEVMODE& dm = block->dm;
    EXPECT_EQ(deviceName(dm), u"Etiketten \u00E4");
    EXPECT_EQ(dm.dmSpecVersion, 0x0401);
    EXPECT_EQ(dm.dmSize, 156);
    EXPECT_EQ(dm.dmDriverExtra, 24);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm.dmPaperSize, 9);
    EXPECT_EQ(dm.dmPaperLength, 2970);
    EXPECT_EQ(dm.dmCopies, 3);
    EXPECT_EQ(dm.dmPrintQuality, DMRES_HIGH);
    EXPECT_EQ(dm.dmCollate, DMCOLLATE_TRUE);
    EXPECT_EQ(formName(dm), u"A4");
    EXPECT_EQ(dm.dmLogPixels, 96);
    EXPECT_EQ(dm.dmPanningHeight, 0xDEADBEEF);
    EXPECT_EQ(block->driverPart.size(), 25u);

    EXPECT_EQ(encodeDevMode(*block), stored);
    // Changing a member changes its bytes only.
    block->dm.dmCopies = 7;
    Bytes changed = stored;
    changed[54] = 7;
    EXPECT_EQ(encodeDevMode(*block), changed);
}

TEST(DevModeCodec, ABlockShorterThanThePublicPartIsNoBlock) {
    const Bytes stored = storedBlock();
    for (size_t size : {size_t(0), size_t(1), DEVMODE_PUBLIC_SIZE - 1})
        EXPECT_FALSE(decodeDevMode(std::span(stored.data(), size))) << size << " bytes";
    auto exact = decodeDevMode(std::span(stored.data(), DEVMODE_PUBLIC_SIZE));
    ASSERT_TRUE(exact);
    EXPECT_TRUE(exact->driverPart.empty());
}

TEST(DevModeCodec, NamesAreCutToThirtyOneBytesOfTheCodePage) {
    DEVMODE dm;
    dm.dmDeviceName.fill(0x41);
    setDeviceName(dm, u"Gr\u00F6\u00DFter Etikettendrucker im Lager");
    EXPECT_EQ(deviceName(dm), u"Gr\u00F6\u00DFter Etikettendrucker im Lag");
    EXPECT_EQ(dm.dmDeviceName[2], 0xF6);
    EXPECT_EQ(dm.dmDeviceName[31], 0);
    setFormName(dm, u"A5");
    EXPECT_EQ(formName(dm), u"A5");
    EXPECT_EQ(dm.dmFormName[2], 0);
}

TEST(PaperNames, EveryPaperNameIsOneLibcupsKnows) {
    int named = 0;
    for (int code = -5; code < 400; ++code) {
        std::string_view name = mediaNameForPaper(code);
        if (name.empty()) continue;
        ++named;
        EXPECT_TRUE(pwgMediaForPWG(std::string(name).c_str())) << "code " << code << ": " << name;
        // Every name leads back to the first code that stands for it.
        int back = paperForMediaName(name);
        EXPECT_EQ(mediaNameForPaper(back), name) << "code " << code;
        EXPECT_LE(back, code);
    }
    EXPECT_GT(named, 60);
    struct Case {
        int code;
        const char* media;
    } cases[] = {
        {DMPAPER_LETTER, "na_letter_8.5x11in"}, {DMPAPER_A4, "iso_a4_210x297mm"}, {27, "iso_dl_110x220mm"},
        {70, "iso_a6_105x148mm"},               {48, ""},                         {DMPAPER_USER, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(mediaNameForPaper(c.code), c.media) << "code " << c.code;
    EXPECT_EQ(paperForMediaName("iso_a4_210x297mm"), DMPAPER_A4);
    EXPECT_EQ(paperForMediaName("custom_100x50mm_100x50mm"), 0);
}

TEST(PaperNames, ABlockAsksForItsDimensionsBeforeItsCode) {
    struct Case {
        const char* name;
        DWORD fields;
        SHORT paper, length, width;
        std::optional<MediaRequest> expected;
    } cases[] = {
        {"code", DM_PAPERSIZE, 11, 0, 0, MediaRequest{"iso_a5_148x210mm", 14800, 21000}},
        {"dimensions over code", DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, 9, 500, 1000,
         MediaRequest{"custom_100x50mm_100x50mm", 10000, 5000}},
        {"dimensions of a standard sheet", DM_PAPERLENGTH | DM_PAPERWIDTH, 0, 2200, 1100,
         MediaRequest{"iso_dl_110x220mm", 11000, 22000}},
        {"one dimension only", DM_PAPERSIZE | DM_PAPERWIDTH, 1, 0, 1000,
         MediaRequest{"na_letter_8.5x11in", 21590, 27940}},
        {"zero dimensions", DM_PAPERLENGTH | DM_PAPERWIDTH, 9, 0, 0, std::nullopt},
        {"code without a counterpart", DM_PAPERSIZE, 48, 0, 0, std::nullopt},
        {"nothing set", 0, 9, 2970, 2100, std::nullopt},
    };
    for (const auto& c : cases) {
        DEVMODE dm;
        dm.dmFields = c.fields;
        dm.dmPaperSize = c.paper;
        dm.dmPaperLength = c.length;
        dm.dmPaperWidth = c.width;
        auto got = requestedMedia(dm);
        ASSERT_EQ(bool(got), bool(c.expected)) << c.name;
        if (!got) continue;
        EXPECT_EQ(got->name, c.expected->name) << c.name;
        EXPECT_EQ(got->width, c.expected->width) << c.name;
        EXPECT_EQ(got->length, c.expected->length) << c.name;
    }
}

TEST(IppJobOptions, OnlyTheMembersTheBlockSetsAndIppKnowsBecomeAttributes) {
    struct Case {
        const char* name;
        std::function<void(DEVMODE&)> set;
        std::vector<IppOption> expected;
    } cases[] = {
        {"values without their fields", [](DEVMODE& d) { d.dmOrientation = 2, d.dmCopies = 4, d.dmColor = 2; }, {}},
        {"landscape", [](DEVMODE& d) { d.dmFields = DM_ORIENTATION, d.dmOrientation = 2; },
         {{"orientation-requested", "4"}}},
        {"portrait", [](DEVMODE& d) { d.dmFields = DM_ORIENTATION, d.dmOrientation = 1; },
         {{"orientation-requested", "3"}}},
        {"copies", [](DEVMODE& d) { d.dmFields = DM_COPIES, d.dmCopies = 12; }, {{"copies", "12"}}},
        {"no copies", [](DEVMODE& d) { d.dmFields = DM_COPIES, d.dmCopies = 0; }, {}},
        {"long edge", [](DEVMODE& d) { d.dmFields = DM_DUPLEX, d.dmDuplex = 2; }, {{"sides", "two-sided-long-edge"}}},
        {"short edge", [](DEVMODE& d) { d.dmFields = DM_DUPLEX, d.dmDuplex = 3; },
         {{"sides", "two-sided-short-edge"}}},
        {"colour", [](DEVMODE& d) { d.dmFields = DM_COLOR, d.dmColor = 2; }, {{"print-color-mode", "color"}}},
        {"uncollated", [](DEVMODE& d) { d.dmFields = DM_COLLATE, d.dmCollate = 0; },
         {{"multiple-document-handling", "separate-documents-uncollated-copies"}}},
        {"square resolution", [](DEVMODE& d) { d.dmFields = DM_PRINTQUALITY, d.dmPrintQuality = 300; },
         {{"printer-resolution", "300dpi"}}},
        {"resolution with its own y",
         [](DEVMODE& d) { d.dmFields = DM_PRINTQUALITY | DM_YRESOLUTION, d.dmPrintQuality = 600, d.dmYResolution = 300; },
         {{"printer-resolution", "600x300dpi"}}},
        {"draft", [](DEVMODE& d) { d.dmFields = DM_PRINTQUALITY, d.dmPrintQuality = DMRES_DRAFT; },
         {{"print-quality", "3"}}},
        {"high", [](DEVMODE& d) { d.dmFields = DM_PRINTQUALITY, d.dmPrintQuality = DMRES_HIGH; },
         {{"print-quality", "5"}}},
        {"no quality", [](DEVMODE& d) { d.dmFields = DM_PRINTQUALITY, d.dmPrintQuality = 0; }, {}},
        {"unknown quality", [](DEVMODE& d) { d.dmFields = DM_PRINTQUALITY, d.dmPrintQuality = -5; }, {}},
        {"manual feed", [](DEVMODE& d) { d.dmFields = DM_DEFAULTSOURCE, d.dmDefaultSource = DMBIN_MANUAL; },
         {{"media-source", "manual"}}},
        {"second driver tray", [](DEVMODE& d) { d.dmFields = DM_DEFAULTSOURCE, d.dmDefaultSource = DMBIN_USER + 1; },
         {{"media-source", "tray-2"}}},
        {"tractor feed has no counterpart",
         [](DEVMODE& d) { d.dmFields = DM_DEFAULTSOURCE, d.dmDefaultSource = DMBIN_TRACTOR; }, {}},
        {"members without counterpart stay in the block",
         [](DEVMODE& d) {
             d.dmFields = DM_SCALE | DM_TTOPTION | DM_FORMNAME | DM_PAPERSIZE, d.dmScale = 50, d.dmTTOption = 2;
         },
         {}},
    };
    for (const auto& c : cases) {
        DEVMODE dm;
        c.set(dm);
        EXPECT_EQ(ippJobOptions(dm), c.expected) << c.name;
    }
}
