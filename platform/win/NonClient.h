#pragma once
// The non-client area: the metrics of the classic frame and its fonts.
// DefWindowProc draws the frame and caption (WM_NCPAINT, WM_NCACTIVATE),
// answers WM_NCHITTEST from the frame of the style and runs the move loop
// when the caption is pressed.
#include "platform/base/Api.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/Types.h"

PLATFORM_API_BEGIN

namespace platform::win {

constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;

// The sizes are in pixels; the fonts are the ones the frame and the menus
// draw with ("MS Sans Serif" 8 points, the caption fonts bold).
struct NONCLIENTMETRICS {
    UINT cbSize = sizeof(NONCLIENTMETRICS);
    int iBorderWidth = 0;
    int iScrollWidth = 0;
    int iScrollHeight = 0;
    int iCaptionWidth = 0;
    int iCaptionHeight = 0;
    gdi::LOGFONT lfCaptionFont;
    int iSmCaptionWidth = 0;
    int iSmCaptionHeight = 0;
    gdi::LOGFONT lfSmCaptionFont;
    int iMenuWidth = 0;
    int iMenuHeight = 0;
    gdi::LOGFONT lfMenuFont;
    gdi::LOGFONT lfStatusFont;
    gdi::LOGFONT lfMessageFont;
};

// Only SPI_GETNONCLIENTMETRICS (pv a NONCLIENTMETRICS) is answered; other
// actions fail with ERROR_INVALID_PARAMETER. Font heights follow the
// virtual screen's resolution.
bool SystemParametersInfo(UINT action, UINT param, void* pv, UINT winIni);

}  // namespace platform::win

PLATFORM_API_END
