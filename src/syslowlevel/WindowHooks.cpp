// Window-message hooks, window search by class and the folder dialog. They
// need the window core; until it is linked in, every call fails safely the
// way an unknown window would.
#include "kefSysLL/kefSysLL.h"

extern "C" {

int32_t MessageHookWindow(kefsysll_hwnd, uint32_t, kefsysll_hwnd, uint32_t) { return 0; }

int32_t MessageHookFunction(kefsysll_hwnd, uint32_t, kefsysll_wndproc, uint32_t) { return 0; }

int32_t ResetHook(kefsysll_hwnd) { return 0; }

int32_t ResetHookMessage(kefsysll_hwnd, uint32_t) { return 0; }

intptr_t CallOrgWndProc(kefsysll_hwnd, uint32_t, uintptr_t, intptr_t) { return -1; }

kefsysll_hwnd GetHwndByClass(kefsysll_hwnd, const char*) { return 0; }

int32_t BrowseFolders(const char*, intptr_t, const char*, char* resultPath, kefsysll_hwnd) {
    if (resultPath != nullptr) resultPath[0] = 0;
    return 2;
}

}  // extern "C"
