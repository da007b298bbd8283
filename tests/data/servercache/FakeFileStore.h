#pragma once
// The fake server's file store: server paths with their bytes and change
// tokens, answering "fileget", "folderget" and "filelet" as the server does.
// A folder list not set in `folders` is made from the stored files: the
// path itself, or the files of a folder matching a pattern ("lab\*.lab",
// with subfolders when recursive), one row "<n>\x02<path>\x03" each.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "tests/fakeserver/RpcModule.h"

namespace vlkdatatest {

class FakeFileStore {
public:
    struct Stored {
        std::string bytes;
        std::string token;
    };

    explicit FakeFileStore(vlk::fakeserver::RpcModule& rpc) {
        rpc.handle([this](const vlk::fakeserver::RpcRequest& r) { return answer(r.question()); });
    }

    std::map<std::string, Stored> files;
    std::map<std::string, Stored> folders;   // keyed by "<flag>|<path>"; set rows win
    bool refuseUploads = false;
    int gets = 0, uploads = 0;

    // The line-wrapped Base64 of the codecs: standard symbols, the lowest
    // six bits first, line breaks anywhere, "=" ends the data.
    static std::string decode64(std::string_view coded) {
        static const std::string symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        uint32_t value = 0;
        int bits = 0;
        for (char c : coded) {
            if (c == '=') break;
            const auto at = symbols.find(c);
            if (at == std::string::npos) continue;
            value |= uint32_t(at) << bits;
            bits += 6;
            if (bits >= 8) {
                out.push_back(char(value & 0xFF));
                value >>= 8;
                bits -= 8;
            }
        }
        return out;
    }
    // The codecs' form: the lowest six bits first, one "=" after a short
    // last group, no line breaks (the client reads across them anyway).
    static std::string encode64(std::string_view data) {
        static const char symbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (size_t i = 0; i < data.size(); i += 3) {
            const size_t n = std::min<size_t>(3, data.size() - i);
            uint32_t v = 0;
            for (size_t k = 0; k < n; ++k) v |= uint32_t(uint8_t(data[i + k])) << (8 * k);
            for (size_t k = 0; k < n + 1; ++k) out.push_back(symbols[(v >> (6 * k)) & 63]);
        }
        if (data.size() % 3) out.push_back('=');
        return out;
    }

private:
    // "*" any run, "?" one character, letters without regard to case.
    static bool matches(std::string_view pattern, std::string_view name) {
        if (pattern.empty()) return name.empty();
        if (pattern[0] == '*')
            return matches(pattern.substr(1), name) || (!name.empty() && matches(pattern, name.substr(1)));
        if (name.empty()) return false;
        const bool same = pattern[0] == '?' || std::tolower(uint8_t(pattern[0])) == std::tolower(uint8_t(name[0]));
        return same && matches(pattern.substr(1), name.substr(1));
    }
    // The list of "<flag>|<path>" from the stored files; no token when empty.
    Stored listing(const std::string& flagAndPath) const {
        const bool recursive = flagAndPath.starts_with("1|");
        const std::string path = flagAndPath.substr(std::min<size_t>(2, flagAndPath.size()));
        const auto sep = path.find_last_of("\\/");
        const std::string folder = sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
        const std::string pattern = path.substr(folder.size());
        Stored list;
        int n = 0;
        for (const auto& [name, stored] : files) {
            bool hit = name == path;
            if (!hit && name.starts_with(folder)) {
                std::string rest = name.substr(folder.size());
                const auto inner = rest.find_last_of("\\/");
                if (inner == std::string::npos || recursive)
                    hit = matches(pattern, inner == std::string::npos ? rest : rest.substr(inner + 1));
            }
            if (hit) list.bytes += std::to_string(++n) + '\x02' + name + '\x03';
        }
        if (!list.bytes.empty()) list.token = "L" + std::to_string(std::hash<std::string>{}(list.bytes));
        return list;
    }
    static std::string record(const std::string& token, const std::string& content) {
        return "<token>" + token + "</token><content>" + content + "</content>";
    }
    static std::string cut(std::string& rest) {
        const auto bar = rest.find('|');
        std::string head = rest.substr(0, bar);
        rest = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
        return head;
    }

    vlk::fakeserver::RpcReply answer(const std::string& question) {
        using vlk::fakeserver::ReplyForm;
        const auto blank = question.find(' ');
        const std::string word = question.substr(0, blank);
        std::string rest = blank == std::string::npos ? std::string() : question.substr(blank + 1);
        if (word == "fileget") {
            ++gets;
            const std::string token = cut(rest);
            const auto it = files.find(rest);
            if (it == files.end()) return {.payload = "<token></token><content></content>", .form = ReplyForm::Light};
            const bool current = token == it->second.token;
            return {.payload = record(it->second.token, current ? "" : encode64(it->second.bytes)),
                    .form = ReplyForm::Light};
        }
        if (word == "folderget") {
            ++gets;
            const std::string token = cut(rest);
            const auto it = folders.find(rest);
            const Stored list = it != folders.end() ? it->second : listing(rest);
            if (list.token.empty()) return {.payload = "<token></token>", .form = ReplyForm::Light};
            return {.payload = record(list.token, token == list.token ? "" : list.bytes), .form = ReplyForm::Light};
        }
        if (word == "filelet") {
            ++uploads;
            const std::string path = cut(rest);
            if (refuseUploads) return {.payload = "<fileid>0</fileid><reason>read only</reason>", .form = ReplyForm::Light};
            auto& stored = files[path];
            stored.bytes = decode64(rest);
            stored.token = "t" + std::to_string(uploads);
            return {.payload = "<token>" + stored.token + "</token><fileid>" + std::to_string(uploads + 40) + "</fileid>",
                    .form = ReplyForm::Light};
        }
        return {.payload = "unknown question", .form = ReplyForm::Light};
    }
};

}  // namespace vlkdatatest
