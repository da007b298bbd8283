#pragma once
// The generic library's module data: what the core keeps once per thread
// (tables, separators, switches, the window handles by context), and the
// module procedures of the library start and end. What the families keep
// has its own place: the settings with the registry, the shared objects and
// the language object in the ports, the printers' share with printing, the
// shared forms with the windows.
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/text/Text.h"
#include "platform/base/values/Variant.h"
#include "platform/com/Object.h"
#include "src/gen/values/Currencies.h"
#include "src/gen/values/Dates.h"
#include "src/gen/values/EanNumbers.h"
#include "vlkGen/ColorScheme.h"

namespace vlkGen {

class IMainApplication;

using platform::Long;
using platform::Text;

// Angles from -361 to 361 degrees in half-degree steps: index 2a + 722.
inline constexpr int SineTableSize = 1445;

struct GenModule {
    // The load-time procedure: makes the library settings accessor.
    GenModule();

    bool started = false;
    bool terminationFlag = false;
    bool terminating = false;

    Text decimalSeparator, groupingSeparator, dateSeparator;
    Long decimalSeparatorCode = 0, groupingSeparatorCode = 0, dateSeparatorCode = 0;
    Text numberChars, numberCharsBlank, specialChars;

    // Context name (compared without regard to case) → window handle.
    std::map<Text, Long> genericHWnd;
    bool genericHWndCreated = false;

    // The screen's twips per pixel, taken when the thread's first kefGeneric
    // is made (0 until then).
    Long twipsPerPixelX = 0, twipsPerPixelY = 0;

    bool BypassPrintFix = false;
    bool NoHooks = false;
    Text XRDataPath;

    std::array<double, SineTableSize> sine{};
    std::array<double, SineTableSize> cosine{};

    ColorScheme defaultColors, buttonColors, tabColors;

    // Built by the library start; extended by the currencies the host reports.
    CurrencyTable currencies;
    bool currenciesBuilt = false;
    // Filled when the thread's first kefGeneric is made.
    DatePatternTable datePatterns;
    EANBaseTable eanBase;

    std::shared_ptr<IMainApplication> mainApplication;

    // Class names in the order the library end released them.
    std::vector<Text> releaseOrder;
};

// This thread's module data.
GenModule& gen();

// The library start: runs its body once per thread.
void InitLibrary();
void CreateSingletons();
void InitDefaultColours();
// The currency table of the euro changeover.
void InitCurrencyTable();
// The currency table; a kefGeneric made without the library start builds it
// on first use.
CurrencyTable& Currencies();
// The date patterns and the EAN base numbers, once per thread.
void InitGenericTables();
// The decimal separator of written prices: the library's, or the one its
// start sets while it has not run.
const Text& LibraryDecimalSeparator();
void SetSeparatorChars(const Text& decimal, const Text& grouping, const Text& date);
// The identifier of the language library's class that the "Language"
// setting chooses.
Text LanguageProgID();
// With every error ignored: a late-bound Terminate on the object, then the
// reference is cleared.
template <class T>
void TerminateObject(std::shared_ptr<T>& object);
void TerminateObjectRef(platform::ObjectRef object) noexcept;
// The library end (kefGlobal.TERMINATEkefGENERIC).
void TerminateLibrary();

Long LookupGenericHWnd(const Text& context);
// Returns its argument (a procedure's address handed to a callback).
inline Long CallbackAddress(Long address) { return address; }
// The upper bound of that dimension (-1: the first); -1 when the value is
// not an array, is empty or has no such dimension (dimension 0 included).
Long SafeUBound(const platform::Variant& array, Long dimension = -1);
// Each pair of hex digits becomes the ANSI character of that code; an
// invalid pair gives code 0. The result has half as many characters as the
// text, rounded to even; a last single digit counts as a pair "0h".
Text HexToText(const Text& hex);
void SetGenericHWnd(const Text& context, Long hwnd);
// Shows the notice that the user lacks full access to the folder of a file
// (context 0) or to a registry key given with a value name (context 1),
// modal and top-most.
void ShowMissingAccessRights(Long context, const Text& resourceName);

// One system beep per character, each followed by a pause of (c - 64) x 10
// ms on the window core's clock, c the character's ANSI code; codes below 64
// pause 0 ms.
void PlayBeepSequence(const Text& beeps);
// Draws the text straight onto the screen at (5, 20), in the rectangle that
// measuring it gives; nothing without a screen.
void PrintTextToScreen(const Text& text);

template <class T>
void TerminateObject(std::shared_ptr<T>& object) {
    if (object) {
        TerminateObjectRef(object);
    }
    object.reset();
}

}  // namespace vlkGen
