#pragma once
// A small graphics filter for tests of the code that uses one: it loads
// every format the imaging layer reads (PNG and TIFF too, which the system
// loader refuses), fills picture boxes by name, draws pictures onto device
// contexts, and records how it was used.
// register() makes it the class "vlkGFLLead.kefGFLead"; switching that
// library off (setLibraryRegistered) leaves its users without a filter.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/gdi/HandleNumbers.h"
#include "platform/imaging/Imaging.h"
#include "platform/imaging/StdPicture.h"
#include "vlkGen/PlugIn.h"

namespace testfilter {

using platform::Long;
using platform::ObjectRef;
using platform::Text;

// What the filters of a test did, and how the next ones behave.
struct FilterLog {
    bool working = true;         // CanLoad("") answers this
    bool boxLoadFails = false;   // LoadPictureBox leaves the box empty
    bool printFails = false;     // PrintToDC draws nothing and answers 0
    int created = 0;
    int terminated = 0;
    int pictureLoads = 0;
    int boxLoads = 0;
    int centredLoads = 0;  // of boxLoads, through LoadPictureBoxCentered
    // A centred load draws the picture at its own size on the box's surface
    // (its hDC) and leaves the box's Picture empty, as the real filter does.
    bool centredDraws = false;
    std::function<void()> onBoxLoad;  // called before each box load
    Text boxFile;                     // the file of the last box load
    int prints = 0;
    Long printX = 0, printY = 0, printDX = 0, printDY = 0;  // the last PrintToDC rectangle
    bool autoResize = false;
    bool fixRatio = false;
};

inline FilterLog& log() {
    static FilterLog state;
    return state;
}

class TestGraphFilter : public platform::com::Object, public vlkGen::IStdGraphFilter {
public:
    TestGraphFilter() { ++log().created; }

    bool AutoResize() override { return log().autoResize; }
    void AutoResize(bool value) override { log().autoResize = value; }
    bool FixRatio() override { return log().fixRatio; }
    void FixRatio(bool value) override { log().fixRatio = value; }
    bool CanLoad(Text& pFileName) override { return pFileName.empty() && log().working; }

    ObjectRef LoadPicture(Text& pFileName, Long* /*pHWnd*/) override {
        ++log().pictureLoads;
        try {
            return platform::imaging::MakePicture(platform::imaging::LoadImageFile(pFileName));
        } catch (const platform::Error&) {
            return {};
        }
    }

    Long LoadPictureBox(Text& pFileName, ObjectRef pPicture, Long* /*pHWnd*/) override {
        ++log().boxLoads;
        log().boxFile = pFileName;
        if (log().onBoxLoad) log().onBoxLoad();
        using platform::com::invoke;
        invoke(pPicture, u"Picture", platform::com::VbSet, {platform::Variant(ObjectRef())});
        if (log().boxLoadFails) return 0x1060001;
        try {
            ObjectRef picture = platform::imaging::MakePicture(platform::imaging::LoadImageFile(pFileName));
            invoke(pPicture, u"Picture", platform::com::VbSet, {platform::Variant(picture)});
            return 0x1060000;
        } catch (const platform::Error&) {
            return 0x1060001;
        }
    }

    // As LoadPictureBox, or drawn on the box (centredDraws); counted apart.
    Long LoadPictureBoxCentered(Text& pFileName, ObjectRef pPicture, Long* pHWnd) override {
        ++log().centredLoads;
        if (!log().centredDraws) return LoadPictureBox(pFileName, std::move(pPicture), pHWnd);
        ++log().boxLoads;
        log().boxFile = pFileName;
        if (log().onBoxLoad) log().onBoxLoad();
        using platform::com::invoke;
        invoke(pPicture, u"Picture", platform::com::VbSet, {platform::Variant(ObjectRef())});
        try {
            // Owned by the picture object, which frees it.
            const ObjectRef owner = platform::imaging::MakePicture(platform::imaging::LoadImageFile(pFileName));
            const auto& picture = platform::imaging::PictureOf(owner)->picture();
            const platform::gdi::SIZE size = platform::imaging::PictureSizeInPixels(picture);
            const Long dc = invoke(pPicture, u"hDC", platform::com::VbGet).toLong();
            const auto hdc = platform::gdi::dcFromHandle(dc);
            if (!platform::imaging::RenderPicture(hdc, picture, 0, 0, size.cx, size.cy)) return 0x1060001;
            invoke(pPicture, u"Refresh", platform::com::VbMethod);
            return 0x1060000;
        } catch (const platform::Error&) {
            return 0x1060001;
        }
    }

    // Stretched into the rectangle of the context's device units.
    Long PrintToDC(Long pDC, Long pX1, Long pY1, Long pDX, Long pDY, ObjectRef pPic) override {
        ++log().prints;
        log().printX = pX1;
        log().printY = pY1;
        log().printDX = pDX;
        log().printDY = pDY;
        const platform::imaging::StdPicture* picture = platform::imaging::PictureOf(pPic);
        if (log().printFails || picture == nullptr || picture->picture().empty()) return 0;
        const auto dc = platform::gdi::dcFromHandle(pDC);
        return platform::imaging::RenderPicture(dc, picture->picture(), pX1, pY1, pDX, pDY) ? 0x1060000 : 0;
    }

    void Terminate() override { ++log().terminated; }

    static void registerClass() {
        platform::com::registerClass(u"vlkGFLLead", u"kefGFLead",
                                     [] { return ObjectRef(std::make_shared<TestGraphFilter>()); },
                                     platform::com::Instancing::Creatable);
    }
};

}  // namespace testfilter
