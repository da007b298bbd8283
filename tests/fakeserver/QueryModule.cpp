#include "tests/fakeserver/QueryModule.h"

#include <algorithm>
#include <charconv>

namespace vlk::fakeserver {

namespace {

constexpr std::string_view kErrorRecord = "<error>not found</error>";

RpcReply body(std::string payload) { return RpcReply{.payload = std::move(payload), .form = ReplyForm::Body}; }

// The number right after a word such as "start" in the question, or 0.
size_t numberAfter(const std::string& q, const std::string& word) {
    const size_t at = q.find(" " + word);
    if (at == std::string::npos) return 0;
    size_t n = 0;
    const char* from = q.data() + at + 1 + word.size();
    std::from_chars(from, q.data() + q.size(), n);
    return n;
}

}  // namespace

void QueryModule::answerPictograms(RpcModule& rpc, long country, const std::string& ean,
                                   const std::vector<std::pair<std::string, std::string>>& rows) {
    std::vector<std::vector<std::string>> table;
    for (const auto& [mediaID, address] : rows) table.push_back({mediaID, address});
    rpc.answer("pictograms cdd:" + std::to_string(country) + " ean:" + ean,
               RpcReply{.payload = recordSet({"MediaID", "URL"}, table)});
}

QueryModule::QueryModule(RpcModule& rpc) {
    rpc.handle([state = state_](const RpcRequest& request) {
        const std::string q = request.question();
        std::lock_guard lock(state->mutex);
        if (q == "nologin fna") {
            ++state->fna;
            // Format codes begin with "<": the table travels light-coded.
            return RpcReply{.payload = state->down ? "server down" : state->fieldNames, .form = ReplyForm::Light};
        }
        if (q.starts_with("fldformat ")) {
            ++state->fldformat;
            const auto it = state->formats.find(q.substr(10));
            return RpcReply{.payload = it == state->formats.end() ? std::string() : it->second, .form = ReplyForm::Light};
        }
        if (q.starts_with("set")) {
            state->sets.push_back(q);
            return RpcReply{.payload = state->setAnswer};
        }
        if (q.starts_with("strucsql ")) {
            state->sql.push_back(q.substr(9));
            std::vector<std::vector<std::string>> rows;
            for (const std::string& id : state->goodsGroups) rows.push_back({id});
            return RpcReply{.payload = recordSet({"WGrID"}, rows)};
        }
        const std::string verb = q.substr(0, q.find(' '));
        if (const auto table = state->paged.find(verb); table != state->paged.end() && q.find(" start") != std::string::npos) {
            state->pagedAsked.push_back(q);
            const size_t start = numberAfter(q, "start"), count = numberAfter(q, "count");
            std::vector<std::vector<std::string>> rows;
            for (size_t i = std::max<size_t>(start, 1); i < start + count && i <= table->second.rows.size(); ++i)
                rows.push_back(table->second.rows[i - 1]);
            return RpcReply{.payload = recordSet(table->second.fields, rows)};
        }
        if ((q.starts_with("picture ") || q.starts_with("pictogram ")) && q.ends_with(" ToFile")) {
            const auto it = state->files.find(q);
            return body(it == state->files.end() ? std::string(kErrorRecord) : it->second);
        }
        return RpcReply{.payload = "unknown question", .status = 404};
    });
}

std::vector<RpcReply> QueryModule::tableBlocks(const Table& table, size_t block) {
    std::vector<RpcReply> replies;
    for (size_t from = 0; from < table.rows.size(); from += block) {
        Table part{table.names, {}, table.format};
        for (size_t r = from; r < std::min(table.rows.size(), from + block); ++r) part.rows.push_back(table.rows[r]);
        replies.push_back(RpcReply{.payload = tableReply(part), .form = ReplyForm::Packed});
    }
    return replies;
}

std::vector<std::string> QueryModule::featureRow(std::string name, std::string level, std::string text,
                                                 std::string pattern, std::string value, std::string group,
                                                 std::string kind) {
    return {std::move(name), std::move(level), std::move(text), std::move(pattern),
            std::move(value), std::move(group), std::move(kind), "", ""};
}

void QueryModule::setFieldFormat(std::string names, std::string format) {
    std::lock_guard lock(state_->mutex);
    state_->formats[std::move(names)] = std::move(format);
}

size_t QueryModule::fieldFormatQuestions() const {
    std::lock_guard lock(state_->mutex);
    return state_->fldformat;
}

void QueryModule::setFieldNames(std::string table) {
    std::lock_guard lock(state_->mutex);
    state_->fieldNames = std::move(table);
}

void QueryModule::setServerDown(bool down) {
    std::lock_guard lock(state_->mutex);
    state_->down = down;
}

void QueryModule::setSetAnswer(std::string answer) {
    std::lock_guard lock(state_->mutex);
    state_->setAnswer = std::move(answer);
}

void QueryModule::addPicture(const std::string& type, const std::string& ean, std::string bytes) {
    std::lock_guard lock(state_->mutex);
    state_->files["picture " + type + " ean" + ean + " ToFile"] = std::move(bytes);
}

void QueryModule::addPictogram(const std::string& id, std::string bytes) {
    std::lock_guard lock(state_->mutex);
    state_->files["pictogram " + id + " ToFile"] = std::move(bytes);
}

void QueryModule::setGoodsGroups(std::vector<std::string> ids) {
    std::lock_guard lock(state_->mutex);
    state_->goodsGroups = std::move(ids);
}

std::vector<std::string> QueryModule::sqlTexts() const {
    std::lock_guard lock(state_->mutex);
    return state_->sql;
}

void QueryModule::addPagedTable(const std::string& verb, std::vector<std::string> fields,
                                std::vector<std::vector<std::string>> rows) {
    std::lock_guard lock(state_->mutex);
    state_->paged[verb] = State::Table{std::move(fields), std::move(rows)};
}

std::vector<std::string> QueryModule::pagedQuestions() const {
    std::lock_guard lock(state_->mutex);
    return state_->pagedAsked;
}

std::vector<std::string> QueryModule::setQuestions() const {
    std::lock_guard lock(state_->mutex);
    return state_->sets;
}

size_t QueryModule::fieldNameQuestions() const {
    std::lock_guard lock(state_->mutex);
    return state_->fna;
}

}  // namespace vlk::fakeserver
