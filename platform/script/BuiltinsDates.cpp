// The date functions of the language on platform/base's injectable clock
// (setClock). A Null date gives Null; Null in any other argument is 94.
#include "platform/base/Conversions.h"
#include "platform/base/DateTime.h"
#include "platform/base/Format.h"
#include "platform/script/BuiltinsInternal.h"

namespace platform::script::builtins {

namespace {

Variant now(Engine&, Args) { return Variant(Now()); }
Variant today(Engine&, Args) { return Variant(Today()); }
Variant time(Engine&, Args) { return Variant(Time()); }
Variant timer(Engine&, Args) { return Variant(static_cast<Single>(Timer())); }

// Year, Month, ... of a date or a date text.
template <int (*Part)(Date)>
Variant datePart(Engine&, Args a) {
    const Variant v = plain(a, 0);
    if (v.isNull()) return v;
    return Variant(static_cast<Integer>(Part(v.toDate())));
}

// vbUseSystemDayOfWeek (0) or vbSunday ... vbSaturday; 5 for others.
int firstDayArg(Args a, size_t i) {
    const Long day = longArg(a, i, vbSunday);
    if (day < vbUseSystemDayOfWeek || day > vbSaturday) raise(err::InvalidProcedureCall);
    return static_cast<int>(day);
}

Variant weekday(Engine&, Args a) {
    const int first = firstDayArg(a, 1);
    const Variant v = plain(a, 0);
    if (v.isNull()) return v;
    return Variant(static_cast<Integer>(Weekday(v.toDate(), first)));
}

Variant dateAdd(Engine&, Args a) {
    const Text interval = textArg(a, 0);
    const double number = doubleArg(a, 1);
    const Variant v = plain(a, 2);
    if (v.isNull()) return v;
    return Variant(DateAdd(interval, number, v.toDate()));
}

// The first week of the year changes no count DateDiff makes (weeks are
// counted by their first day); it is checked as the classic function does.
Variant dateDiff(Engine&, Args a) {
    const Text interval = textArg(a, 0);
    const int first = firstDayArg(a, 3);
    const Long firstWeek = longArg(a, 4, vbFirstJan1);
    if (firstWeek < vbUseSystem || firstWeek > vbFirstFullWeek) raise(err::InvalidProcedureCall);
    if (anyNull(a, {1, 2})) return Variant::null();
    return Variant(DateDiff(interval, dateArg(a, 1), dateArg(a, 2), first));
}

// The parts are Integers, as the classic function takes them (6 beyond).
Variant dateSerial(Engine&, Args a) {
    return Variant(DateSerial(CInt(plain(a, 0)), CInt(plain(a, 1)), CInt(plain(a, 2))));
}

Variant timeSerial(Engine&, Args a) {
    return Variant(TimeSerial(CInt(plain(a, 0)), CInt(plain(a, 1)), CInt(plain(a, 2))));
}

Variant dateValue(Engine&, Args a) { return DateValue(plain(a, 0)); }
Variant timeValue(Engine&, Args a) { return TimeValue(plain(a, 0)); }

constexpr auto F = Builtin::Function;

const Builtin kTable[] = {
    {u"Now", F, 0, 0, now},
    {u"Date", F, 0, 0, today},
    {u"Time", F, 0, 0, time},
    {u"Timer", F, 0, 0, timer},
    {u"Year", F, 1, 1, datePart<Year>},
    {u"Month", F, 1, 1, datePart<Month>},
    {u"Day", F, 1, 1, datePart<Day>},
    {u"Hour", F, 1, 1, datePart<Hour>},
    {u"Minute", F, 1, 1, datePart<Minute>},
    {u"Second", F, 1, 1, datePart<Second>},
    {u"Weekday", F, 1, 2, weekday},
    {u"DateAdd", F, 3, 3, dateAdd},
    {u"DateDiff", F, 3, 5, dateDiff},
    {u"DateSerial", F, 3, 3, dateSerial},
    {u"TimeSerial", F, 3, 3, timeSerial},
    {u"DateValue", F, 1, 1, dateValue},
    {u"TimeValue", F, 1, 1, timeValue},
};

}  // namespace

std::span<const Builtin> dateTable() { return kTable; }

}  // namespace platform::script::builtins
