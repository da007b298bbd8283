#pragma once
// OTA_WND: window services: remembered form positions, centring, topmost
// state, painting effects, notification-area icons and window search. Forms
// and controls are reached late-bound through their named members, so any
// object with those members serves.
#include "vlkGen/Api.h"

namespace vlkGen {

enum TopMostStates : Long { NotTopMost = 0, TopMostSystem = -1, TopMostWindow = 2 };

class VLKGEN_API kefWindow : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefWindow";

    kefWindow();
    // Removes every notification-area icon the thread's objects added.
    ~kefWindow() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }

    // ---- placement
    // The defaults are normalised in the caller's variables (missing ones
    // included: pass Variant::missing()).
    void FormPosLoad(const ObjectRef& pForm, Variant& pdefLeft, Variant& pdefTop, Variant& pdefWidth,
                     Variant& pdefHeight);
    void FormPosLoad(const ObjectRef& pForm);
    void FormPosSave(const ObjectRef& pForm);
    void CenterForm(Long pMe, Long pOver = 0);
    void CenterControl(const ObjectRef& pControl, const ObjectRef& pForm, Variant pLeftOffset = Variant::missing(),
                       Variant pRightOffset = Variant::missing(), Variant pTopOffset = Variant::missing(),
                       Variant pDownOffset = Variant::missing());
    // A missing parent becomes the screen object, in the caller's variable.
    void CenterNShowFormOver(const ObjectRef& pobjToCenter, Variant& pobjParent, Variant pMode = Variant::missing(),
                             Variant pLeftOffset = Variant::missing(), Variant pTopOffset = Variant::missing(),
                             bool pCheckForTaskBar = false, bool pCenterMode2 = false);
    void ExpandControl(const ObjectRef& pControl, ObjectRef pForm, Variant pPercentage = Variant::missing(),
                       Variant pLeftOffset = Variant::missing(), Variant pRightOffset = Variant::missing(),
                       Variant pTopOffset = Variant::missing(), Variant pDownOffset = Variant::missing());
    void WindowTopmost(Long pHWnd, Long pState = TopMostSystem, Long pParentHWnd = 0);
    Long InList(const ObjectRef& pListBox, const Text& pSearchString, bool pExactMatch = true, Long pFromIndex = -1);
    void WindowSwitchRepaint(Long pHWnd, bool pState);
    void ControlSelectText(const ObjectRef& pControl);
    void SetListBoxHScroll(Long pWnd, Long pWidth);
    void SetParentWindow(const ObjectRef& pControl, const ObjectRef& pParent);
    void WindowStartDrag(const ObjectRef& Wnd);
    void WindowTitleBar(const ObjectRef& pForm, bool pShowTitle);
    Text ScreenResolution();
    platform::Currency ScreenColors();

    // ---- effects
    void FadeWindow(const ObjectRef& pWnd, Long pLeftOffset = 0, Long pRightOffset = 0, Long pCol1 = 0xC00000,
                    Long pCol2 = 0xFFFFFF, Long pDirection = 0);
    void DCPaintTransparent(Long hDCDest, Long xDest, Long yDest, Long width, Long height, Long hdcSrc, Long xSrc,
                            Long ySrc, Long clrMask, Long hPal = 0);
    void DCPaintDisabled(Long hDCDest, Long xDest, Long yDest, Long width, Long height, Long hdcSrc, Long xSrc,
                         Long ySrc, Long clrMask = 0xC0C0C0, Long clrHighlight = static_cast<Long>(0x80000014u),
                         Long clrShadow = static_cast<Long>(0x80000010u), Long hPal = 0);
    // The sizes become pixels in the caller's variables.
    void AddShape(const ObjectRef& pObject, Long pShapeType, Long& pDX, Long& pDY, Long& pQX, Long& pQY);
    void WaterMark(const ObjectRef& pObject, Long pFlag);
    void ScreenGrab(const ObjectRef& pDestPicBox, bool pStretch = false, bool pXOR = false, bool pFirstTime = false);
    void ToolBarSetFlat(const ObjectRef& ptlbTemp);

    // ---- notification-area icons (numbers 0 to 100; 9 outside)
    void TaskbarSendTo(Long pIconNr, const ObjectRef& pfrmToSendForm, const ObjectRef& pctrDetectControl,
                       const Text& pToolText);
    void TaskbarModifyIcon(Long pIconNr, const ObjectRef& pctrIconControl);
    void TaskbarModifyIconByIPicDisp(Long pIconNr, const ObjectRef& pIcon);
    void TaskbarRestoreForm(Long pIconNr, const ObjectRef& pfrmToRestoreForm);
    void TaskbarRemove(Long pIconNr);

    // ---- window search: only this process's windows take part
    void EnumWindows(bool pWithChilds = false);
    // The handle as a Long, or Empty.
    Variant FindWindowByCaption(const Text& pCaption, bool pUseLike = false, bool pWithChilds = false);
    void WindowSetFront(Long& pHWnd, const Text& pCaption = {}, bool pUseLike = false);
    bool ClickButton(Text pWindowCaption, Text pButtonCaption, bool pCaseMatch = false, bool pClickFirstOnly = false);

    Text ClassVersion() const;

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
    // The screen in pixels when the object was made.
    Long screenWidth_ = 0;
    Long screenHeight_ = 0;
};

}  // namespace vlkGen
