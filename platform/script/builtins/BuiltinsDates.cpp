// The date functions of the language on platform/base's injectable clock
// (setClock). A Null date gives Null; Null in any other argument is 94.
#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/DateTime.h"
#include "platform/base/conversion/Format.h"
#include "platform/base/conversion/Locale.h"
#include "platform/script/builtins/BuiltinsInternal.h"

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

// The first week of the year: vbUseSystem (0, the locale's), vbFirstJan1,
// vbFirstFourDays or vbFirstFullWeek; 5 for others.
int firstWeekArg(Args a, size_t i) {
    const Long week = longArg(a, i, vbFirstJan1);
    if (week < vbUseSystem || week > vbFirstFullWeek) raise(err::InvalidProcedureCall);
    return week == vbUseSystem ? locale().firstWeekOfYear : static_cast<int>(week);
}

int resolvedFirstDay(int first) { return first == vbUseSystemDayOfWeek ? locale().firstDayOfWeek : first; }

// The day number on which week 1 of a year starts.
int64_t weekOneStart(int year, int firstDay, int firstWeek) {
    const int64_t jan1 = dayNumberOf(year, 1, 1);
    const int day = Weekday(makeDate(jan1), firstDay);  // 1 when 1 January starts a week
    const int64_t weekOfJan1 = jan1 - (day - 1);
    switch (firstWeek) {
    case vbFirstFourDays: return 8 - day >= 4 ? weekOfJan1 : weekOfJan1 + 7;
    case vbFirstFullWeek: return day == 1 ? jan1 : weekOfJan1 + 7;
    default: return weekOfJan1;
    }
}

// The week of the year a day falls in: days before week 1 belong to the last
// week of the year before; with four days or a full week as week 1, days
// from the next year's week 1 on are its week 1.
int weekOfYear(const DateParts& parts, int firstDay, int firstWeek) {
    const int64_t start = weekOneStart(parts.year, firstDay, firstWeek);
    if (parts.dayNumber < start) return static_cast<int>((parts.dayNumber - weekOneStart(parts.year - 1, firstDay, firstWeek)) / 7 + 1);
    if (firstWeek != vbFirstJan1 && parts.dayNumber >= weekOneStart(parts.year + 1, firstDay, firstWeek)) return 1;
    return static_cast<int>((parts.dayNumber - start) / 7 + 1);
}

// DatePart(interval, date[, first day of week[, first week of year]]).
Variant datePartOf(Engine&, Args a) {
    const Text interval = foldCase(textArg(a, 0));
    const int first = resolvedFirstDay(firstDayArg(a, 2));
    const int firstWeek = firstWeekArg(a, 3);
    const Variant v = plain(a, 1);
    if (v.isNull()) return v;
    const Date d = v.toDate();
    const DateParts parts = splitDate(d);
    int part;
    if (interval == u"yyyy") {
        part = parts.year;
    } else if (interval == u"q") {
        part = (parts.month - 1) / 3 + 1;
    } else if (interval == u"m") {
        part = parts.month;
    } else if (interval == u"y") {
        part = static_cast<int>(parts.dayNumber - dayNumberOf(parts.year, 1, 1) + 1);
    } else if (interval == u"d") {
        part = parts.day;
    } else if (interval == u"w") {
        part = Weekday(d, first);
    } else if (interval == u"ww") {
        part = weekOfYear(parts, first, firstWeek);
    } else if (interval == u"h") {
        part = parts.hour;
    } else if (interval == u"n") {
        part = parts.minute;
    } else if (interval == u"s") {
        part = parts.second;
    } else {
        raise(err::InvalidProcedureCall);
    }
    return Variant(static_cast<Integer>(part));
}

// WeekdayName(day[, abbreviate[, first day of week]]): day 1 is the first
// day of the week; the names are the locale's.
Variant weekdayName(Engine&, Args a) {
    const Long day = longArg(a, 0);
    const bool abbreviate = given(a, 1) && plain(a, 1).toBool();
    const int first = resolvedFirstDay(firstDayArg(a, 2));
    if (day < 1 || day > 7) raise(err::InvalidProcedureCall);
    const size_t index = static_cast<size_t>((first - 1 + day - 1) % 7);
    return Variant(abbreviate ? locale().abbrevDayNames[index] : locale().dayNames[index]);
}

Variant monthName(Engine&, Args a) {
    const Long month = longArg(a, 0);
    const bool abbreviate = given(a, 1) && plain(a, 1).toBool();
    if (month < 1 || month > 12) raise(err::InvalidProcedureCall);
    const size_t index = static_cast<size_t>(month - 1);
    return Variant(abbreviate ? locale().abbrevMonthNames[index] : locale().monthNames[index]);
}

Variant dateValue(Engine&, Args a) { return DateValue(plain(a, 0)); }
Variant timeValue(Engine&, Args a) { return TimeValue(plain(a, 0)); }

// Each file of builtins names its table alike.
namespace dateBuiltins {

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
    {u"DatePart", F, 2, 4, datePartOf},
    {u"WeekdayName", F, 1, 3, weekdayName},
    {u"MonthName", F, 1, 2, monthName},
};

}  // namespace dateBuiltins

}  // namespace

std::span<const Builtin> dateTable() { return dateBuiltins::kTable; }

}  // namespace platform::script::builtins
