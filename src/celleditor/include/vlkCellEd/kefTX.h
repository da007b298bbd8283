#pragma once
// A text control's text and selection, read and changed through the
// messages of its window, given only the window's handle.
#include "platform/com/Events.h"
#include "platform/win/Types.h"
#include "vlkCellEd/Api.h"

namespace vlkCellEd {

class VLKCELLED_API __kefTX {
public:
    virtual ~__kefTX();
    virtual void PleaseTerminate() {}
};

// Positions are the control's own (counted from 1 in its messages). A handle
// that names no window reads 0 and the empty text.
class VLKCELLED_API kefTX : public platform::com::Object {
public:
    static constexpr TextView ClassName = u"kefTX";

    kefTX();
    ~kefTX() override;

    platform::win::HWND hwndTX = 0;
    Text Creator;  // held for whoever sets it

    Long SelStart();
    void SelStart(Long start);
    Long SelLength();
    void SelLength(Long length);
    // The SelLength characters of Text from the character at SelStart (the
    // first being 1); empty when SelStart is 0 or less.
    Text SelText();
    void SelText(const Text& text);  // replaces the selection
    Text Text_();
    void Text_(const Text& text);  // replaces the whole text
    Long TextLength();

    platform::com::EventSource<__kefTX>& events() { return events_; }
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    platform::com::EventSource<__kefTX> events_;
};

}  // namespace vlkCellEd
