#include "platform/script/Builtins.h"

#include <unordered_map>
#include <vector>

#include "platform/base/Strings.h"

namespace platform::script {

namespace {

// The families of built-ins, each a table of its own file.
std::vector<std::span<const Builtin>> tables() { return {}; }

}  // namespace

const Builtin* findBuiltin(TextView name) {
    static const std::unordered_map<TextView, const Builtin*, NoCaseHash, NoCaseEqual> index = [] {
        std::unordered_map<TextView, const Builtin*, NoCaseHash, NoCaseEqual> map;
        for (std::span<const Builtin> table : tables())
            for (const Builtin& b : table) map.emplace(b.name, &b);
        return map;
    }();
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

}  // namespace platform::script
