#include "src/shell/startup/UpdateInstructions.h"

#include "platform/base/Strings.h"

namespace JUX::update {

namespace {

constexpr char16_t kDirectiveMark = u'\u00a7';
constexpr char16_t kRecordEnd = u'\x03';
constexpr char16_t kFieldSeparator = u'\x02';

// The end of the directive that starts at `at` ("§name§(...)", quotes
// keep a ")" inside them), or npos when it is not closed.
size_t directiveEnd(TextView text, size_t at) {
    const size_t nameEnd = text.find(kDirectiveMark, at + 1);
    if (nameEnd == TextView::npos || nameEnd + 1 >= text.size() || text[nameEnd + 1] != u'(') return TextView::npos;
    bool quoted = false;
    for (size_t i = nameEnd + 2; i < text.size(); ++i) {
        if (text[i] == u'"') quoted = !quoted;
        else if (text[i] == u')' && !quoted) return i + 1;
    }
    return TextView::npos;
}

}  // namespace

Text InstructionText(TextView cleanedList) {
    return u"\u00a7mainapp\u00a7(@HKEY_LOCAL_MACHINE\\software\\veltmark\\JUX\\InstallPath@\"\\JUX.exe\")"
           u"\u00a7appname\u00a7(\"Veltmark Online\")"
           u"\u00a7msgurl#\u00a7(\"2\")" +
           Text(cleanedList);
}

std::optional<std::vector<std::vector<Text>>> InstructionRecords(TextView text) {
    size_t at = 0;
    while (at < text.size() && text[at] == kDirectiveMark) {
        at = directiveEnd(text, at);
        if (at == TextView::npos) return std::nullopt;
    }
    std::vector<std::vector<Text>> records;
    for (const Text& record : platform::Split(text.substr(at), Text(1, kRecordEnd))) {
        if (record.empty()) continue;
        records.push_back(platform::Split(record, Text(1, kFieldSeparator)));
    }
    return records;
}

}  // namespace JUX::update
