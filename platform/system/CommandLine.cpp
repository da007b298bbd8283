#include "platform/system/CommandLine.h"

#include <mutex>

namespace platform::system {
namespace {

std::mutex gCommandMutex;
Text gCommand;

}  // namespace

Text Command() {
    std::lock_guard<std::mutex> lock(gCommandMutex);
    return gCommand;
}

void setCommand(const std::vector<Text>& arguments) {
    Text line = joinCommandLine(arguments);
    std::lock_guard<std::mutex> lock(gCommandMutex);
    gCommand = std::move(line);
}

Text joinCommandLine(const std::vector<Text>& arguments) {
    Text out;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const Text& arg = arguments[i];
        if (i > 0) out += u' ';
        if (!arg.empty() && arg.find_first_of(u" \t\"") == Text::npos) {
            out += arg;
            continue;
        }
        out += u'"';
        size_t backslashes = 0;
        for (char16_t c : arg) {
            if (c == u'\\') {
                ++backslashes;
            } else {
                if (c == u'"') out.append(backslashes + 1, u'\\');
                backslashes = 0;
            }
            out += c;
        }
        // Backslashes before the closing quote are doubled, or they would
        // escape it.
        out.append(backslashes, u'\\');
        out += u'"';
    }
    return out;
}

}  // namespace platform::system
