#pragma once
// OTA_COOLBAR: a picture box turned into a bar of flat buttons that rise
// under the mouse, sink while pressed and latch as toggles or options.
#include <memory>

#include "platform/com/Events.h"
#include "vlkGen/Api.h"
#include "vlkGen/PlugIn.h"

namespace vlkGen {

// A bar button's state bits; the virtual tabs share them.
enum ButtonStateConst : Long {
    MouseOver = 1,
    Pressed = 2,
    Hidden = 4,
    NotHidden = -5,
};

enum Orientations : Long {
    Portrait = 0,
    LandScape = 1,
};

// Raised inside the bar's window procedure. Index is the bar's hot button
// and Command that button's command: a handler that assigns them changes
// the bar's values.
class VLKGEN_API kefCoolBarEvents {
public:
    virtual ~kefCoolBarEvents();
    virtual void ButtonClick(Long& /*Index*/, Long& /*State*/, Text& /*Command*/) {}
    virtual void DropClick(Long& /*Index*/, Long& /*State*/, Text& /*Command*/) {}
    virtual void MouseOverButton(Long& /*Index*/, Long& /*State*/, Text& /*Command*/) {}
    virtual void MouseOverDrop(Long& /*Index*/, Long& /*State*/, Text& /*Command*/) {}
    // Declared for callers; the bar raises none of these.
    virtual void LogoWindowResized() {}
    virtual void PleaseTerminate() {}
    virtual void ppp(bool& /*p*/) {}
};

class VLKGEN_API kefCoolBar : public platform::com::Object, public ISubclass {
public:
    static constexpr platform::TextView ClassName = u"kefCoolBar";

    kefCoolBar();
    // Ends the bar as Terminate does.
    ~kefCoolBar() override;
    kefCoolBar(const kefCoolBar&) = delete;
    kefCoolBar& operator=(const kefCoolBar&) = delete;

    // The bar's public properties: plain values the next RePaintBar reads.
    Text Creator;
    bool IconsBuild = false;
    bool AutoShrink = false;
    bool DisableText = false;
    bool DisableLogo = false;
    bool Use2ndText = false;
    bool DisableLeftBorder = false;
    bool DisableRightBorder = false;
    bool DisableTopBorder = false;
    bool DisableBottomBorder = false;
    bool DisableLeftLine = false;
    bool DisableAllBorders = false;
    bool DisableButtonBorders = false;
    Long PosOffsetLeft = 0;
    Long PosOffsetTop = 0;
    Long PosOffsetRight = 0;
    Long ButtonSpacing = 4;
    Long ButtonSpacing2 = 2;
    Long Orientation = LandScape;
    Long TxtPosOffsetY = 0;
    Long BackColor = 0xC0C0C0;
    Long TextColor = 0;
    Long BackColorFocus = 0xC0C0C0;
    Long TextColorFocus = 0xFF0000;
    Long BackColorSelected = 0xE0E0E0;
    Long TextColorSelected = 0x0000FF;
    Long MaskColor = 0xC0C0C0;
    bool PaintSolid = true;
    Long PaintingYOffset = 0;

    // Copies the logo window's picture now; Nothing removes the logo.
    void SetLogo(const ObjectRef& pLogoWindow);
    Text ClassVersion() const;
    // Sets or clears Pressed, then handles the button as clicked (raising
    // ButtonClick). A numeric index above the last button raises 9.
    void ButtonIsPressed(const Variant& pIndex, bool value);
    bool ButtonIsPressed(const Variant& pIndex) const;
    Long SelectedButton(Long pStart = 0) const;
    // "*" gives 0, 0 and the last button's right and bottom; an index that
    // matches nothing or lies above the last button raises 9.
    void SetElementRECT(const Variant& Index, Long& x1, Long& y1, Long& x2, Long& y2) const;
    void Terminate();
    Long AddButton(const Text& pCaption, Long pType, Long pState = 0, const Text& pCommand = {},
                   Long pConnectedWindow = 0, Long pImageListID = -1);
    void RePaintBar();
    // The box and the logo window are reached by their members' names.
    void Setup(const ObjectRef& ppicBarPicBox, const ObjectRef& pimlBarImageList = {},
               const ObjectRef& pLogoWindow = {}, bool pDisableLeftLine = false, bool pDisableLeftBorder = false,
               bool pDisableRightBorder = false, Long pPosOffsetLeft = 0, Long pPosOffsetTop = 0,
               Long pPosOffsetRight = 0, Long pHeight = -1, bool pManualAdd = false);
    platform::Currency TxtSize() const;
    void TxtSize(platform::Currency value);
    // Indices outside 0..last give -1, empty texts or false, and lets there
    // do nothing.
    Long ButtonStatus(const Variant& Index) const;
    void ButtonStatus(const Variant& Index, Long value);
    Text ButtonCommand(const Variant& Index) const;
    void ButtonCommand(const Variant& Index, const Text& value);
    bool ButtonHidden(const Variant& Index) const;
    void ButtonHidden(const Variant& Index, bool value);
    Text ButtonCaption(const Variant& Index) const;
    void ButtonCaption(const Variant& Index, const Text& value);
    Long BackGroundMode() const;
    void BackGroundMode(Long value);

    // ISubclass: the box's own procedure runs first.
    EMsgResponse MsgResponse() override { return emrPreprocess; }
    void MsgResponse(EMsgResponse) override {}
    platform::win::LRESULT WindowProc(Long hWnd, Long iMsg, platform::win::WPARAM wParam,
                                      platform::win::LPARAM lParam) override;

    platform::com::EventSource<kefCoolBarEvents>& events() { return events_; }
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

    struct Impl;

private:
    // Both take the position along and across the bar.
    void mouseMoveOrDown(Long x, Long y, Long request);
    void mouseRelease(Long x, Long y);
    void leaveHotButton();
    void paintButton(Long request, Long index, void* dc);
    Long drawCaption(void* dc, Long index, const Text& text, Long press, Long colour);
    void paintBarFrame(void* dc);
    void drawButtonEdge(Long x1, Long y1, Long x2, Long y2, void* dc);
    void raise(void (kefCoolBarEvents::*event)(Long&, Long&, Text&), Long state);
    void repaintSuspended();

    std::unique_ptr<Impl> impl_;
    platform::com::EventSource<kefCoolBarEvents> events_;
};

}  // namespace vlkGen
