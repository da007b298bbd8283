#pragma once
// The list box window class of the window core: items with their item data,
// kept in order of insertion or, with LBS_SORT, in the order of their texts
// compared without regard to case (the ANSI case table). Nothing is drawn yet.
#include "platform/base/Api.h"

#include "platform/base/Text.h"
#include "platform/win/Types.h"

PLATFORM_API_BEGIN

namespace platform::win {

constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;

constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;

constexpr LRESULT LB_ERR = -1;

// The class name list boxes are created with.
inline constexpr char16_t kListBoxClass[] = u"ListBox";

// Registers the class unless it is registered already (a test's reset of
// the window system forgets it). Answers whether it is available.
bool RegisterListBoxClass();

}  // namespace platform::win

PLATFORM_API_END
