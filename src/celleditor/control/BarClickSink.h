#pragma once
// Passes a bar's clicks on to one of the editor's handlers while both live.
#include "src/celleditor/control/ctlCellEdit.h"
#include "vlkGen/kefCoolBar.h"

namespace vlkCellEd {

class BarClickSink : public vlkGen::kefCoolBarEvents {
public:
    using Handler = void (ctlCellEdit::*)(platform::Long&, platform::Long&, platform::Text&);
    BarClickSink(ctlCellEdit& editor, Handler handler) : editor_(editor), handler_(handler) {}
    void ButtonClick(platform::Long& Index, platform::Long& State, platform::Text& Command) override {
        (editor_.*handler_)(Index, State, Command);
    }

private:
    ctlCellEdit& editor_;
    Handler handler_;
};

}  // namespace vlkCellEd
