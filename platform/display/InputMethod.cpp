// Typed characters as the real keyboard layout gives them: the toolkit's
// simple input method composes dead keys and knows the layout's levels
// (AltGr), so "ö", "€" and "ê" reach WM_CHAR as the user typed them.
#include "platform/display/InputMethod.h"

#include <string>

#include <gtk/gtk.h>

namespace platform::display {

namespace {

struct Method {
    GtkIMContext* context = nullptr;
    std::u32string committed;
};

void onCommit(GtkIMContext*, const gchar* text, gpointer data) {
    auto* m = static_cast<Method*>(data);
    glong count = 0;
    if (gunichar* chars = g_utf8_to_ucs4_fast(text, -1, &count)) {
        for (glong i = 0; i < count; ++i) m->committed += static_cast<char32_t>(chars[i]);
        g_free(chars);
    }
}

Method& method() {
    static Method m;
    if (!m.context) {
        m.context = gtk_im_context_simple_new();
        g_signal_connect(m.context, "commit", G_CALLBACK(onCommit), &m);
    }
    return m;
}

}  // namespace

bool inputMethodCharacter(GdkEventKey* event, char32_t* character) {
    if (event->type != GDK_KEY_PRESS) return false;
    if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return false;
    Method& m = method();
    m.committed.clear();
    if (!gtk_im_context_filter_keypress(m.context, event)) return false;
    // A dead key followed by a key it does not combine with commits both;
    // the key pressed now carries the last.
    *character = m.committed.empty() ? 0 : m.committed.back();
    return true;
}

}  // namespace platform::display
