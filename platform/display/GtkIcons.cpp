// Pictures from the desktop's icon theme by their freedesktop names, for
// the program's image lists while the display runs.
#include <cstddef>
#include <cstdint>

#include <gtk/gtk.h>

// The entry libplatform's ThemeIcon calls: the theme's picture of that name
// at size × size pixels, 0xAARRGGBB (not premultiplied), rows top first;
// 1 when the theme has it, else 0. Only on the thread that runs the display.
extern "C" __attribute__((visibility("default"))) int vlkDisplayThemeIcon(const char* name, int size,
                                                                          std::uint32_t* pixels) {
    if (!name || !*name || size <= 0 || size > 256 || !pixels) return 0;
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    if (!theme) return 0;
    // The theme's own size of the picture, scaled to the size asked: the
    // bars have one row height whatever sizes the theme ships.
    GtkIconInfo* info = gtk_icon_theme_lookup_icon(theme, name, size, GTK_ICON_LOOKUP_FORCE_SIZE);
    if (!info) return 0;
    GError* error = nullptr;
    GdkPixbuf* loaded = gtk_icon_info_load_icon(info, &error);
    g_object_unref(info);
    if (error) g_error_free(error);
    if (!loaded) return 0;
    GdkPixbuf* picture = loaded;
    if (gdk_pixbuf_get_width(loaded) != size || gdk_pixbuf_get_height(loaded) != size)
        picture = gdk_pixbuf_scale_simple(loaded, size, size, GDK_INTERP_BILINEAR);
    int ok = 0;
    if (picture && gdk_pixbuf_get_colorspace(picture) == GDK_COLORSPACE_RGB &&
        gdk_pixbuf_get_bits_per_sample(picture) == 8) {
        const int channels = gdk_pixbuf_get_n_channels(picture);
        const bool alpha = gdk_pixbuf_get_has_alpha(picture);
        const int stride = gdk_pixbuf_get_rowstride(picture);
        const guchar* data = gdk_pixbuf_read_pixels(picture);
        if (channels >= 3 && data) {
            for (int y = 0; y < size; ++y) {
                const guchar* row = data + std::size_t(y) * std::size_t(stride);
                for (int x = 0; x < size; ++x) {
                    const guchar* p = row + std::size_t(x) * std::size_t(channels);
                    const std::uint32_t a = alpha && channels >= 4 ? p[3] : 255;
                    pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)] =
                        (a << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
                }
            }
            ok = 1;
        }
    }
    if (picture && picture != loaded) g_object_unref(picture);
    g_object_unref(loaded);
    return ok;
}
