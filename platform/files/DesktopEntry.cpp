#include "platform/files/DesktopEntry.h"

namespace platform::files {
namespace {

// The reserved characters of an Exec argument.
bool needsQuotes(TextView arg) {
    return arg.empty() || arg.find_first_of(u" \t\n\"'\\><~|&;$*?#()`") != TextView::npos;
}

}  // namespace

Text quoteExecArgument(TextView arg) {
    if (!needsQuotes(arg)) return Text(arg);
    Text out = u"\"";
    for (char16_t c : arg) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += u'\\';
        out += c;
    }
    return out + u"\"";
}

Text execLine(const std::vector<Text>& arguments) {
    Text exec;
    for (const Text& arg : arguments) {
        if (!exec.empty()) exec += u' ';
        exec += quoteExecArgument(arg);
    }
    Text out;
    for (char16_t c : exec) {
        out += c;
        if (c == u'%') out += u'%';
    }
    return out;
}

std::vector<Text> splitExec(TextView exec) {
    std::vector<Text> args;
    Text current;
    bool inArg = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char16_t c = exec[i];
        if (c == u' ' || c == u'\t') {
            if (inArg) args.push_back(std::move(current));
            current.clear();
            inArg = false;
        } else if (c == u'"') {
            inArg = true;
            for (++i; i < exec.size() && exec[i] != u'"'; ++i) {
                if (exec[i] == u'\\' && i + 1 < exec.size()) ++i;
                current += exec[i];
            }
        } else if (c == u'%' && i + 1 < exec.size()) {
            inArg = true;
            if (exec[++i] == u'%') current += u'%';
        } else {
            inArg = true;
            current += c;
        }
    }
    if (inArg) args.push_back(std::move(current));
    return args;
}

Text escapeValue(TextView value) {
    Text out;
    for (size_t i = 0; i < value.size(); ++i) {
        switch (value[i]) {
        case u'\\': out += u"\\\\"; break;
        case u'\n': out += u"\\n"; break;
        case u'\t': out += u"\\t"; break;
        case u'\r': out += u"\\r"; break;
        case u' ': out += i == 0 ? u"\\s" : u" "; break;
        default: out += value[i];
        }
    }
    return out;
}

Text unescapeValue(TextView value) {
    Text out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case u's': out += u' '; break;
        case u'n': out += u'\n'; break;
        case u't': out += u'\t'; break;
        case u'r': out += u'\r'; break;
        default: out += value[i];
        }
    }
    return out;
}

}  // namespace platform::files
