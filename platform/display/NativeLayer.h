#pragma once
// Native widgets over a top-level window's surface: a widget stands for a
// child window of the core (its host) and follows the host's place, size,
// visibility and keyboard focus. Inside libvlkdisplay.so; a library that
// makes such widgets (the browser engine) links it.
#include "platform/win/Types.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

#define VLK_DISPLAY_EXPORT __attribute__((visibility("default")))

namespace platform::display {

// Data of a mirror window: where the core's window origin lies from the
// shown one (a maximised window shows only its part in the work area).
inline constexpr const char* ShownOffsetXKey = "vlk-shown-dx";
inline constexpr const char* ShownOffsetYKey = "vlk-shown-dy";
// and the shown size, which a widget never goes beyond.
inline constexpr const char* ShownWidthKey = "vlk-shown-width";
inline constexpr const char* ShownHeightKey = "vlk-shown-height";

// The widget is shown over host from the next pump on; the caller keeps its
// own reference to it (the layer only borrows it).
VLK_DISPLAY_EXPORT void attachNative(win::HWND host, GtkWidget* widget);
VLK_DISPLAY_EXPORT void detachNative(GtkWidget* widget);

// For the backend: keeps every widget in step with its host (called after
// each pump); draws the layer over the core's pixels; says whether the
// keyboard belongs to a widget of the window; lets go of a window's
// widgets before the window goes.
void syncNativeLayers();
// core is the window's surface, drawn again over the widgets' covered parts
// at the mirror's offset.
void drawNativeLayer(GtkWidget* toplevel, cairo_t* cr, cairo_surface_t* core, int dx, int dy);
bool nativeHasKeyboard(GtkWidget* toplevel);
void nativeWindowGone(win::HWND root);

}  // namespace platform::display
