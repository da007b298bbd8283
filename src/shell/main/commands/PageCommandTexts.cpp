#include "src/shell/main/commands/PageCommandTexts.h"

#include <algorithm>
#include <vector>

#include "platform/base/text/Strings.h"
#include "src/shell/startup/modVlkHelpers.h"

namespace JUX {

namespace {

constexpr TextView kCommandPrefix = u"command:";

Text blanksFor20(TextView text) { return platform::Replace(text, u"%20", u" "); }

bool isQuote(char16_t c) { return c == u'"' || c == u'\''; }

}  // namespace

Text WithoutCommandPrefix(TextView command) {
    return Text(command.starts_with(kCommandPrefix) ? command.substr(kCommandPrefix.size()) : command);
}

PageCommandParts SplitPageCommand(TextView command) {
    const Text text = WithoutCommandPrefix(command);
    PageCommandParts parts;
    parts.verb = text;
    if (const size_t open = text.find(u'('); open != Text::npos) {
        parts.verb = text.substr(0, open);
        parts.argument = text.substr(open + 1);
        if (!parts.argument.empty() && parts.argument.back() == u')') parts.argument.pop_back();
    }
    parts.verb = platform::LCase(parts.verb);
    return parts;
}

Text BrowseFolderProposal(Text& argument) {
    const size_t comma = argument.find(u',');
    Text proposal = argument.substr(0, comma);
    argument = comma == Text::npos ? Text() : platform::Trim(blanksFor20(TextView(argument).substr(comma + 1)));
    if (argument == u"txtdirws" && proposal.empty()) proposal = u"[install]";
    proposal = blanksFor20(proposal);
    if (!proposal.empty() && isQuote(proposal.front())) proposal.erase(0, 1);
    if (!proposal.empty() && isQuote(proposal.back())) proposal.pop_back();
    return proposal;
}

Text DefaultFolderArgument(Text& argument) {
    const size_t comma = argument.find(u',');
    Text answer = platform::Trim(blanksFor20(TextView(argument).substr(0, comma)));
    if (answer.find(u"[install]") != Text::npos) answer.clear();
    if (comma != Text::npos) {
        const TextView rest = TextView(argument).substr(comma + 1);
        argument = platform::Trim(blanksFor20(rest.substr(0, rest.find(u','))));
    }
    return answer;
}

ChildWindowRequest ChildWindowArguments(TextView argument) {
    std::vector<Text> parts = platform::Split(argument, u"|");
    parts.resize(std::max<size_t>(parts.size(), 5));
    ChildWindowRequest request;
    request.address = parts[0];
    request.name = parts[1];
    request.width = CCLong(parts[2]);
    request.height = CCLong(parts[3]);
    request.features = parts[4];
    request.web = platform::LCase(platform::Left(parts[0], 4)) == u"http";
    return request;
}

}  // namespace JUX
