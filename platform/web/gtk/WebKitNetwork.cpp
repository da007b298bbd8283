// The engine's side of the network: the loopback filter of the tests'
// switch, the host's request headers and the names downloads are offered
// under.
#include "platform/web/gtk/WebKitNetwork.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace platform::web {

namespace {

// Under the tests' loopback switch nothing leaves the machine: every load
// is blocked but loopback addresses and the schemes that need no network
// (local files included).
constexpr const char* LoopbackRules = R"([
 {"trigger": {"url-filter": ".*"}, "action": {"type": "block"}},
 {"trigger": {"url-filter": "^https?://127\\.0\\.0\\.1[:/]"}, "action": {"type": "ignore-previous-rules"}},
 {"trigger": {"url-filter": "^https?://localhost[:/]"}, "action": {"type": "ignore-previous-rules"}},
 {"trigger": {"url-filter": "^https?://\\[::1\\]"}, "action": {"type": "ignore-previous-rules"}},
 {"trigger": {"url-filter": "^res:"}, "action": {"type": "ignore-previous-rules"}},
 {"trigger": {"url-filter": "^about:"}, "action": {"type": "ignore-previous-rules"}},
 {"trigger": {"url-filter": "^data:"}, "action": {"type": "ignore-previous-rules"}},
 {"trigger": {"url-filter": "^file:"}, "action": {"type": "ignore-previous-rules"}}
])";

// Shared by the waiting side, the save's callback and the deadline: the
// callback may come after the wait gave up, so nothing of it lives on the
// waiter's stack.
struct FilterWait {
    WebKitUserContentFilter* filter = nullptr;
    bool done = false;
    bool timedOut = false;
};
using SharedWait = std::shared_ptr<FilterWait>;

void onFilterSaved(GObject* store, GAsyncResult* result, gpointer data) {
    std::unique_ptr<SharedWait> wait(static_cast<SharedWait*>(data));
    GError* error = nullptr;
    WebKitUserContentFilter* filter =
        webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    if (error) {
        g_warning("The loopback content filter did not compile: %s", error->message);
        g_error_free(error);
    }
    if ((*wait)->timedOut) {
        if (filter) webkit_user_content_filter_unref(filter);  // too late: nobody uses it
        return;
    }
    (*wait)->filter = filter;
    (*wait)->done = true;
}

gboolean onFilterDeadline(gpointer data) {
    (*static_cast<SharedWait*>(data))->timedOut = true;
    return G_SOURCE_REMOVE;
}

bool tokenChar(unsigned char c) {
    return g_ascii_isalnum(c) || (c && std::char_traits<char>::find("!#$%&'*+-.^_`|~", 15, char(c)));
}

}  // namespace

// Compiled once; the store's folder is temporary.
WebKitUserContentFilter* loopbackFilter() {
    static WebKitUserContentFilter* filter = [] {
        gchar* folder = g_dir_make_tmp("vlk-webkit-XXXXXX", nullptr);
        if (!folder) return static_cast<WebKitUserContentFilter*>(nullptr);
        WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder);
        GBytes* rules = g_bytes_new_static(LoopbackRules, std::char_traits<char>::length(LoopbackRules));
        auto wait = std::make_shared<FilterWait>();
        webkit_user_content_filter_store_save(store, "loopback", rules, nullptr, onFilterSaved, new SharedWait(wait));
        // The deadline is an event of its own, so the blocking iteration
        // always wakes.
        const guint deadline = g_timeout_add_full(G_PRIORITY_DEFAULT, 10000, onFilterDeadline, new SharedWait(wait),
                                                  [](gpointer d) { delete static_cast<SharedWait*>(d); });
        while (!wait->done && !wait->timedOut) g_main_context_iteration(nullptr, TRUE);
        if (!wait->timedOut) g_source_remove(deadline);
        g_bytes_unref(rules);
        g_object_unref(store);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        g_free(folder);
        return wait->filter;
    }();
    return filter;
}

// The name a download is offered under: the last part only, whatever
// folders the server's name holds.
Text suggestedName(WebKitURIResponse* response) {
    const char* suggested = webkit_uri_response_get_suggested_filename(response);
    const char* uri = webkit_uri_response_get_uri(response);
    Text name = fromUtf8(suggested ? suggested : uri ? uri : "");
    const size_t slash = name.find_last_of(u"/\\");
    if (slash != Text::npos) name.erase(0, slash + 1);
    return name == u"." || name == u".." ? Text() : name;
}

// A line whose name is no token, or that holds a control character (a
// lone CR among them), is skipped whole, so no header can bring in another.
void addHeaders(SoupMessageHeaders* h, const std::string& lines) {
    size_t at = 0;
    while (at < lines.size()) {
        size_t end = lines.find('\n', at);
        if (end == std::string::npos) end = lines.size();
        std::string line = lines.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        const std::string name = line.substr(0, colon);
        if (!std::all_of(name.begin(), name.end(), [](char c) { return tokenChar(static_cast<unsigned char>(c)); }))
            continue;
        std::string value = line.substr(colon + 1);
        if (std::any_of(value.begin(), value.end(), [](char c) {
                const auto u = static_cast<unsigned char>(c);
                return (u < 0x20 && u != '\t') || u == 0x7F;
            }))
            continue;
        const size_t first = value.find_first_not_of(" \t");
        const size_t last = value.find_last_not_of(" \t");
        value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
        soup_message_headers_replace(h, name.c_str(), value.c_str());
    }
}

bool isAttachment(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    if (!headers) return false;
    char* disposition = nullptr;
    if (!soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) return false;
    const bool attachment = disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
    g_free(disposition);
    return attachment;
}

}  // namespace platform::web
