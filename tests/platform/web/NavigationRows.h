#pragma once
// The events each kind of navigation raises, in order: one table that the
// headless engine and the WebKit engine are both held to. The fixtures serve
// page.htm, missing.htm (404) and report.pdf (an attachment) on the fake
// server.
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/web/BrowserFixture.h"

namespace webtest {

// The events of a first page without frames, from its address to its title.
inline std::vector<Text> plainPage(const Text& requested, const Text& loaded, const Text& title) {
    return {u"BeforeNavigate2 top " + requested, u"DownloadBegin", u"NavigateComplete2 top " + loaded,
            u"TitleChange " + title, u"CommandStateChange 1 off", u"CommandStateChange 2 off", u"DownloadComplete",
            u"DocumentComplete top " + loaded};
}

struct NavigationRow {
    const char* name;
    Text url;
    std::function<void(EventLog&, WebBrowser&)> arrange;  // before Navigate; may be empty
    std::vector<Text> expected;
    // WebKit's UI process tells no frame's completion, so frame rows hold
    // for the headless engine only.
    bool headlessOnly = false;
};

inline std::vector<NavigationRow> navigationRows(Text (*serverUrl)(const std::string& path)) {
    auto cancelAll = [](EventLog& log, WebBrowser&) {
        log.beforeNavigate = [](Variant&, bool& cancel) { cancel = true; };
    };
    auto redirect = [](EventLog& log, WebBrowser&) {
        log.beforeNavigate = [](Variant& url, bool&) {
            if (tail(url.toText()) == u"old.htm") url = Variant(resUrl(u"page2.htm"));
        };
    };
    auto stopEarly = [](EventLog& log, WebBrowser& b) { log.downloadBegin = [&b] { b.Stop(); }; };
    return {
        {"built-in page", resUrl(u"page2.htm"), nullptr, plainPage(u"page2.htm", u"page2.htm", u"Zwei")},
        {"fake server page", serverUrl("page.htm"), nullptr, plainPage(u"page.htm", u"page.htm", u"Vom Server")},
        {"frameset of two frames", resUrl(u"frameset.htm"), nullptr,
         {u"BeforeNavigate2 top frameset.htm", u"DownloadBegin", u"NavigateComplete2 top frameset.htm",
          u"BeforeNavigate2 head head.htm", u"NavigateComplete2 head head.htm", u"BeforeNavigate2 main main.htm",
          u"NavigateComplete2 main main.htm", u"TitleChange Rahmen", u"CommandStateChange 1 off",
          u"CommandStateChange 2 off", u"DownloadComplete", u"DocumentComplete head head.htm",
          u"DocumentComplete main main.htm", u"DocumentComplete top frameset.htm"},
         true},
        {"404", serverUrl("missing.htm"), nullptr,
         {u"BeforeNavigate2 top missing.htm", u"DownloadBegin", u"NavigateError top missing.htm 404",
          u"DownloadComplete"}},
        {"cancelled", resUrl(u"page2.htm"), cancelAll, {u"BeforeNavigate2 top page2.htm"}},
        {"changed address", resUrl(u"old.htm"), redirect, plainPage(u"old.htm", u"page2.htm", u"Zwei")},
        {"page command", u"command:x", nullptr, {u"BeforeNavigate2 top command:x"}},
        {"script address", u"javascript:void(0)", nullptr, {u"BeforeNavigate2 top javascript:void(0)"}},
        {"unknown scheme", u"gopher:x", nullptr,
         {u"BeforeNavigate2 top gopher:x", u"NavigateError top gopher:x -2146697203"}},
        {"attachment", serverUrl("report.pdf"), nullptr,
         {u"BeforeNavigate2 top report.pdf", u"DownloadBegin", u"FileDownload", u"DownloadComplete"}},
        {"not a page", resUrl(u"archive.zip"), nullptr,
         {u"BeforeNavigate2 top archive.zip", u"DownloadBegin", u"FileDownload", u"DownloadComplete"}},
        {"stopped while downloading", resUrl(u"page2.htm"), stopEarly,
         {u"BeforeNavigate2 top page2.htm", u"DownloadBegin", u"DownloadComplete"}},
    };
}

}  // namespace webtest
