#pragma once
// The library's routines around text controls: the whole RTF of a control
// read and replaced, text put into a control at a found place, the hidden
// working control the printer objects share, and the library-wide printing
// switch. Not part of the public interface.
#include <memory>

#include "platform/base/text/Text.h"
#include "platform/base/values/Values.h"

#ifdef VLK_TESTING
#define VLKCELLED_RTF_API __attribute__((visibility("default")))
#else
#define VLKCELLED_RTF_API
#endif

namespace platform::richtext {
class TextControl;
}

namespace vlkCellEd {

using platform::Long;
using platform::Text;

// majorVersion 7 or more: the control's document as RTF bytes; below, the
// RTF of a whole-text selection, the selection and visibility restored.
// Errors reach the caller.
VLKCELLED_RTF_API Text GetControlRTF(platform::richtext::TextControl& control, Long majorVersion);
VLKCELLED_RTF_API void SetControlRTF(platform::richtext::TextControl& control, const Text& rtf, Long majorVersion);

// Replaces the first occurrence of search (without regard to case) by text;
// with an empty search, the control holds text alone in the format of its
// old text's end, and mode receives the old length. Answers the control's
// document as RTF, cut at the first zero byte.
VLKCELLED_RTF_API Text InsertTextRTF(platform::richtext::TextControl& control, Text& text, Text& search,
                                     Long& mode);

// The hidden form's working control (TXTextControl2), made on first use
// and again when its window has gone.
VLKCELLED_RTF_API std::shared_ptr<platform::richtext::TextControl> WorkingTextControl();

// Off until the editor's start or a label document turns it on: rich text
// goes through a metafile unless it is on.
VLKCELLED_RTF_API bool UseTXPrinting();
VLKCELLED_RTF_API void SetUseTXPrinting(bool on);
// Takes the setting "UseTXPrinting" of the library's settings key (on when
// missing) as the switch above; whoever prints labels reads it as it starts.
VLKCELLED_RTF_API void ReadUseTXPrinting();

}  // namespace vlkCellEd
