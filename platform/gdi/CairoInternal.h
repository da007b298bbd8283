#pragma once
// Owning handles for the Cairo objects of the drawing layer: a context,
// surface, pattern or path is released however the code around it ends,
// including a drawing callback that raises.
#include <cairo.h>

#include <memory>

namespace platform::gdi::detail {

struct CairoRelease {
    void operator()(cairo_t* c) const noexcept { cairo_destroy(c); }
    void operator()(cairo_surface_t* s) const noexcept { cairo_surface_destroy(s); }
    void operator()(cairo_pattern_t* p) const noexcept { cairo_pattern_destroy(p); }
    void operator()(cairo_path_t* p) const noexcept { cairo_path_destroy(p); }
};

using CairoContext = std::unique_ptr<cairo_t, CairoRelease>;
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoRelease>;
using CairoPattern = std::unique_ptr<cairo_pattern_t, CairoRelease>;
using CairoPath = std::unique_ptr<cairo_path_t, CairoRelease>;

// A context drawing on a surface.
inline CairoContext contextOn(cairo_surface_t* surface) { return CairoContext(cairo_create(surface)); }

}  // namespace platform::gdi::detail
