#pragma once
// What a host and the screen see of the label document roads, in the
// order it happens: status texts, the page view hidden, cleared and shown,
// the cells deleted, the page set up, the title, the zoom, the rulers and
// the page settings drawn, and the boxes and dialogs shown. The log is
// kept in test builds only. The editor control and the tests' stand-in for
// it write the same lines through noteEffect, so a road's expected effects
// hold whichever of them the documents run on; a test hands its log to
// EditorState::Effects.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "src/celleditor/model/EditorState.h"
#ifdef VLK_TESTING
#include "platform/win/dialogs/Dialogs.h"
#endif

namespace vlkCellEd {

#ifdef VLK_TESTING

class EffectLog {
public:
    // Starts with the dialogs shown so far already seen.
    EffectLog() : dialogsSeen_(platform::win::ShownDialogs().size()) {}

    void add(std::string effect) {
        dialogsShown();
        effects_.push_back(std::move(effect));
    }
    // The effects so far, the dialogs shown since the last one among them.
    const std::vector<std::string>& effects() {
        dialogsShown();
        return effects_;
    }
    // The effects so far; the log starts again.
    std::vector<std::string> take() {
        dialogsShown();
        return std::exchange(effects_, {});
    }
    // The effects that begin with one of the prefixes.
    std::vector<std::string> named(std::initializer_list<const char*> prefixes) {
        std::vector<std::string> out;
        for (const std::string& e : effects()) {
            for (const char* p : prefixes) {
                if (e.starts_with(p)) {
                    out.push_back(e);
                    break;
                }
            }
        }
        return out;
    }

private:
    // A message box as "Box(<caption>: <first line>)", another dialog as
    // "Dialog(<kind>)".
    void dialogsShown() {
        const auto shown = platform::win::ShownDialogs();
        if (shown.size() < dialogsSeen_) dialogsSeen_ = 0;  // the record was cleared
        for (size_t i = dialogsSeen_; i < shown.size(); ++i) {
            const auto& r = shown[i].request;
            if (r.kind == u"MessageBox") {
                effects_.push_back("Box(" + platform::toUtf8(r.caption) + ": " +
                                   platform::toUtf8(r.text.substr(0, r.text.find_first_of(u"\r\n"))) + ")");
            } else {
                effects_.push_back("Dialog(" + platform::toUtf8(r.kind) + ")");
            }
        }
        dialogsSeen_ = shown.size();
    }

    std::vector<std::string> effects_;
    size_t dialogsSeen_ = 0;
};

#endif

// Writes the effect make() gives into the test's log; nothing is made
// without one, and nothing at all outside test builds.
template <class Make>
void noteEffect([[maybe_unused]] EditorState& state, [[maybe_unused]] Make&& make) {
#ifdef VLK_TESTING
    if (state.Effects) state.Effects->add(make());
#endif
}

// The lines of the effects, one form for every writer.
namespace effect {
inline std::string status(const Text& text) { return "Status(" + platform::toUtf8(text) + ")"; }
inline std::string pageShown(bool shown) { return shown ? "PageShown" : "PageHidden"; }
inline std::string pageCleared() { return "PageCleared"; }
inline std::string cellsDeleted() { return "CellsDeleted"; }
inline std::string pageSetUp(Long width, Long height, bool frame) {
    return "PageSetUp(" + platform::toUtf8(platform::CStr(width)) + "," + platform::toUtf8(platform::CStr(height)) +
           (frame ? ",framed)" : ")");
}
inline std::string title(const Text& text) { return "Title(" + platform::toUtf8(text) + ")"; }
inline std::string zoom(const Text& how) { return "Zoom(" + platform::toUtf8(how) + ")"; }
inline std::string rulers(bool drawn) { return drawn ? "Rulers" : "RulersHidden"; }
inline std::string pageSettings() { return "PageSettings"; }
}  // namespace effect

}  // namespace vlkCellEd
