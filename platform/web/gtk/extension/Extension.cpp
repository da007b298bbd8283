// The browser's web-process extension: loaded by WebKit into each web
// process, it holds one socket to the program (its address comes as the
// initialization data) and serves the program's document requests on the
// frames' DOM, tells which frame a "command:" click came from and the
// fields of a form a page submits, and gives
// the program's own pages and the origins it names the synchronous page
// object. It runs inside WebKit's process: nothing of the program's
// libraries is linked, and no sanitizer instruments it.
#include <charconv>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <glib-unix.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include "platform/web/gtk/extension/PageScripts.h"
#include "platform/web/gtk/extension/Wire.h"

namespace {

struct FrameRef {
    guint64 page;
    guint64 frame;
};

struct State {
    WebKitWebExtension* extension = nullptr;
    WebKitScriptWorld* world = nullptr;  // "vlk"
    int fd = -1;
    vlkwire::Reader reader;
    uint32_t seq = 0;
    std::map<guint64, std::pair<guint64, GWeakRef*>> frames;  // frame id: page id, frame
    std::map<guint64, guint64> mainFrames;                    // page id: its main frame's id
    bool draining = false;
    // Answers read while a nested wait waited for another: each waiter
    // takes its own from here.
    std::map<uint32_t, std::string> answers;
};

State g;

using vlkwire::idOf;
using vlkwire::number;

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

bool send(const vlkwire::Message& m) {
    // A frame too large would cut the link of every page of the process.
    if (g.fd < 0 || !vlkwire::fits(m)) return false;
    if (vlkwire::send(g.fd, m)) return true;
    close(g.fd);
    g.fd = -1;
    return false;
}

WebKitFrame* frameOf(guint64 page, guint64 frame) {
    if (frame == 0) {
        const auto main = g.mainFrames.find(page);
        if (main == g.mainFrames.end()) return nullptr;
        frame = main->second;
    }
    const auto it = g.frames.find(frame);
    if (it == g.frames.end() || it->second.first != page) return nullptr;
    return static_cast<WebKitFrame*>(g_weak_ref_get(it->second.second));
}

// ---------------------------------------------------------------- the "vlk" world

void onCommandClick(const char* url, gpointer data) {
    auto* f = static_cast<FrameRef*>(data);
    WebKitFrame* frame = frameOf(f->page, f->frame);
    const char* uri = frame ? webkit_frame_get_uri(frame) : nullptr;
    send({vlkwire::Command, 0, {number(f->page), number(f->frame), uri ? uri : "", url ? url : ""}});
    if (frame) g_object_unref(frame);
}

void onFormData(const char* enctype, const char* fields, gpointer data) {
    auto* f = static_cast<FrameRef*>(data);
    WebKitFrame* frame = frameOf(f->page, f->frame);
    const char* uri = frame ? webkit_frame_get_uri(frame) : nullptr;
    send({vlkwire::FormPost, 0,
          {number(f->page), number(f->frame), uri ? uri : "", enctype ? enctype : "", fields ? fields : ""}});
    if (frame) g_object_unref(frame);
}

void freeFrameRef(gpointer data) { delete static_cast<FrameRef*>(data); }

// The helper of a frame's document in the world "vlk", made once per window.
JSCValue* helperOf(WebKitWebPage* page, WebKitFrame* frame) {
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, g.world);
    JSCValue* helper = jsc_context_get_value(context, "__vlk");
    if (!jsc_value_is_object(helper)) {
        g_object_unref(helper);
        helper = nullptr;
        JSCValue* maker = jsc_context_evaluate(context, vlkext::DocumentHelper, -1);
        auto* ref = new FrameRef{webkit_web_page_get_id(page), webkit_frame_get_id(frame)};
        JSCValue* reporter = jsc_value_new_function(context, nullptr, G_CALLBACK(onCommandClick), ref, freeFrameRef,
                                                    G_TYPE_NONE, 1, G_TYPE_STRING);
        auto* formRef = new FrameRef{webkit_web_page_get_id(page), webkit_frame_get_id(frame)};
        JSCValue* formReporter = jsc_value_new_function(context, nullptr, G_CALLBACK(onFormData), formRef, freeFrameRef,
                                                        G_TYPE_NONE, 2, G_TYPE_STRING, G_TYPE_STRING);
        if (jsc_value_is_function(maker)) {
            helper = jsc_value_function_call(maker, JSC_TYPE_VALUE, reporter, JSC_TYPE_VALUE, formReporter, G_TYPE_NONE);
            if (jsc_value_is_object(helper)) jsc_context_set_value(context, "__vlk", helper);
        }
        g_object_unref(formReporter);
        g_object_unref(reporter);
        g_object_unref(maker);
        jsc_context_clear_exception(context);
    }
    g_object_unref(context);
    return helper;
}

std::string runRequest(guint64 pageId, guint64 frameId, const std::string& request) {
    WebKitWebPage* page = webkit_web_extension_get_page(g.extension, pageId);
    WebKitFrame* frame = page ? frameOf(pageId, frameId) : nullptr;
    if (!frame) return "x70:Permission denied";
    std::string answer = "x70:Permission denied";
    if (JSCValue* helper = helperOf(page, frame)) {
        JSCValue* result = jsc_value_object_invoke_method(helper, "run", G_TYPE_STRING, request.c_str(), G_TYPE_NONE);
        if (result && jsc_value_is_string(result)) {
            char* text = jsc_value_to_string(result);
            answer = text;
            g_free(text);
        }
        if (result) g_object_unref(result);
        JSCContext* context = jsc_value_get_context(helper);
        jsc_context_clear_exception(context);
        g_object_unref(helper);
    }
    g_object_unref(frame);
    return answer;
}

// Anything but the answer a caller waits for.
void handle(const vlkwire::Message& m) {
    switch (m.kind) {
        case vlkwire::Request:
            if (m.fields.size() >= 3) {
                const vlkwire::Message answer{vlkwire::Answer, m.seq,
                                              {runRequest(idOf(m.fields[0]), idOf(m.fields[1]), m.fields[2])}};
                if (!send(answer) && g.fd >= 0) send({vlkwire::Answer, m.seq, {"x7:Out of memory"}});
            } else
                send({vlkwire::Answer, m.seq, {"x5:Invalid procedure call or argument"}});
            break;
        case vlkwire::Answer:
            // An outer call's answer that came first: its wait takes it.
            g.answers[m.seq] = m.fields.empty() ? std::string("u") : m.fields[0];
            break;
        default: break;
    }
}

gboolean drain(gpointer) {
    g.draining = false;
    vlkwire::Message m;
    while (g.reader.next(&m)) handle(m);
    return G_SOURCE_REMOVE;
}

gboolean onReadable(gint, GIOCondition, gpointer) {
    if (g.fd < 0) return G_SOURCE_REMOVE;
    const bool open = vlkwire::receive(g.fd, g.reader, false);
    vlkwire::Message m;
    while (g.reader.next(&m)) handle(m);
    if (open && !g.reader.bad()) return G_SOURCE_CONTINUE;
    close(g.fd);
    g.fd = -1;
    return G_SOURCE_REMOVE;
}

// Waits for the program's answer to the message of that sequence, serving
// its document requests meanwhile; false when the program is gone.
bool waitAnswer(uint32_t seq, std::string* answer) {
    for (;;) {
        if (const auto early = g.answers.find(seq); early != g.answers.end()) {
            *answer = std::move(early->second);
            g.answers.erase(early);
            return true;
        }
        vlkwire::Message m;
        while (g.reader.next(&m)) {
            if (m.kind == vlkwire::Answer && m.seq == seq) {
                // What came behind the answer is handled once the page runs on.
                if (!g.draining) {
                    g.draining = true;
                    g_idle_add(drain, nullptr);
                }
                *answer = m.fields.empty() ? std::string("u") : m.fields[0];
                return true;
            }
            handle(m);
        }
        if (g.fd < 0 || g.reader.bad() || !vlkwire::receive(g.fd, g.reader, true)) {
            if (g.fd >= 0) close(g.fd);
            g.fd = -1;
            return false;
        }
    }
}

// The program's own pages have the page object; any other page only when
// the program says so. An own page framed by another page is not the
// program's: that page chose its address and may use it.
bool mayHavePageObject(WebKitWebPage* page, WebKitFrame* frame, const char* uri) {
    if (!uri) return false;
    const std::string address = lower(uri);
    if (address.rfind("res:", 0) == 0) {
        if (webkit_frame_is_main_frame(frame)) return true;
        const char* top = webkit_web_page_get_uri(page);
        return top && lower(top).rfind("res:", 0) == 0;
    }
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) return false;
    const uint32_t seq = ++g.seq;
    std::string answer;
    return send({vlkwire::Allow, seq, {uri}}) && waitAnswer(seq, &answer) && answer == "1";
}

// ---------------------------------------------------------------- the page object

void appendValue(std::vector<std::string>& out, JSCValue* v) {
    if (jsc_value_is_undefined(v)) {
        out.push_back("u");
    } else if (jsc_value_is_null(v)) {
        out.push_back("z");
    } else if (jsc_value_is_boolean(v)) {
        out.push_back(jsc_value_to_boolean(v) ? "b1" : "b0");
    } else if (jsc_value_is_number(v)) {
        char b[64];
        const auto r = std::to_chars(b, b + sizeof b, jsc_value_to_double(v));
        out.push_back("n" + std::string(b, r.ptr));
    } else {
        char* text = jsc_value_to_string(v);
        out.push_back("s" + std::string(text ? text : ""));
        g_free(text);
    }
}

JSCValue* valueOf(JSCContext* context, const std::string& answer) {
    const char kind = answer.empty() ? 'u' : answer[0];
    const std::string rest = answer.empty() ? std::string() : answer.substr(1);
    switch (kind) {
        case 's': return jsc_value_new_string(context, rest.c_str());
        case 'n': {
            double d = 0;
            std::from_chars(rest.data(), rest.data() + rest.size(), d);
            return jsc_value_new_number(context, d);
        }
        case 'b': return jsc_value_new_boolean(context, rest == "1");
        case 'z': return jsc_value_new_null(context);
        case 'x': {
            const size_t colon = rest.find(':');
            jsc_context_throw(context, colon == std::string::npos ? rest.c_str() : rest.c_str() + colon + 1);
            return jsc_value_new_undefined(context);
        }
        default: return jsc_value_new_undefined(context);
    }
}

// A member call of the page object: the page waits until the program
// answers; meanwhile the program's own document requests are served.
JSCValue* onPageCall(GPtrArray* args, gpointer data) {
    auto* f = static_cast<FrameRef*>(data);
    JSCContext* context = jsc_context_get_current();
    if (args->len < 3) return jsc_value_new_undefined(context);
    WebKitFrame* frame = frameOf(f->page, f->frame);
    const char* uri = frame ? webkit_frame_get_uri(frame) : nullptr;
    vlkwire::Message call{vlkwire::Call, ++g.seq, {number(f->page), number(f->frame), uri ? uri : ""}};
    if (frame) g_object_unref(frame);
    for (guint i = 0; i < 2; ++i) {
        char* text = jsc_value_to_string(static_cast<JSCValue*>(args->pdata[i]));
        call.fields.push_back(text ? text : "");
        g_free(text);
    }
    auto* list = static_cast<JSCValue*>(args->pdata[2]);
    JSCValue* length = jsc_value_object_get_property(list, "length");
    const guint count = jsc_value_is_number(length) ? guint(jsc_value_to_int32(length)) : 0;
    g_object_unref(length);
    for (guint i = 0; i < count && i < 64; ++i) {
        JSCValue* item = jsc_value_object_get_property_at_index(list, i);
        appendValue(call.fields, item);
        g_object_unref(item);
    }
    if (!vlkwire::fits(call)) {
        jsc_context_throw(context, "Out of memory");
        return jsc_value_new_undefined(context);
    }
    if (!send(call)) {
        jsc_context_throw(context, "The program is gone");
        return jsc_value_new_undefined(context);
    }
    std::string answer;
    if (!waitAnswer(call.seq, &answer)) {
        jsc_context_throw(context, "The program is gone");
        return jsc_value_new_undefined(context);
    }
    return valueOf(context, answer);
}

void installPageObject(WebKitWebPage* page, WebKitFrame* frame) {
    JSCContext* context = webkit_frame_get_js_context(frame);
    JSCValue* installer = jsc_context_evaluate(context, vlkext::PageObject, -1);
    auto* ref = new FrameRef{webkit_web_page_get_id(page), webkit_frame_get_id(frame)};
    JSCValue* native =
        jsc_value_new_function_variadic(context, nullptr, G_CALLBACK(onPageCall), ref, freeFrameRef, JSC_TYPE_VALUE);
    if (jsc_value_is_function(installer)) {
        JSCValue* done = jsc_value_function_call(installer, JSC_TYPE_VALUE, native, G_TYPE_NONE);
        if (done) g_object_unref(done);
    }
    jsc_context_clear_exception(context);
    g_object_unref(native);
    g_object_unref(installer);
    g_object_unref(context);
}

// ---------------------------------------------------------------- pages and frames

void onWindowCleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    const guint64 pageId = webkit_web_page_get_id(page), frameId = webkit_frame_get_id(frame);
    // Frames that are gone leave their entries behind; they go now.
    for (auto it = g.frames.begin(); it != g.frames.end();) {
        GObject* alive = static_cast<GObject*>(g_weak_ref_get(it->second.second));
        if (alive) {
            g_object_unref(alive);
            ++it;
        } else {
            g_weak_ref_clear(it->second.second);
            delete it->second.second;
            it = g.frames.erase(it);
        }
    }
    auto& entry = g.frames[frameId];
    if (!entry.second) {
        entry.second = new GWeakRef;
        g_weak_ref_init(entry.second, frame);
    } else {
        g_weak_ref_set(entry.second, frame);
    }
    entry.first = pageId;
    if (webkit_frame_is_main_frame(frame)) g.mainFrames[pageId] = frameId;
    const char* uri = webkit_frame_get_uri(frame);
    send({vlkwire::Frame, 0,
          {number(pageId), number(frameId), uri ? uri : "", webkit_frame_is_main_frame(frame) ? "1" : "0"}});
    if (JSCValue* helper = helperOf(page, frame)) g_object_unref(helper);
    if (mayHavePageObject(page, frame, uri)) installPageObject(page, frame);
}

void onPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    send({vlkwire::Page, 0, {number(webkit_web_page_get_id(page))}});
}

int connectTo(const char* path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path) return -1;
    std::strcpy(address.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                              const GVariant* data) {
    auto* variant = const_cast<GVariant*>(data);
    if (!variant || !g_variant_is_of_type(variant, G_VARIANT_TYPE_STRING)) return;
    g.fd = connectTo(g_variant_get_string(variant, nullptr));
    if (g.fd < 0) return;
    g.extension = extension;
    g.world = webkit_script_world_new_with_name("vlk");
    g_unix_fd_add(g.fd, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), onReadable, nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(onWindowCleared), nullptr);
    g_signal_connect(extension, "page-created", G_CALLBACK(onPageCreated), nullptr);
}
