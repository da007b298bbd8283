#include "tests/fakeserver/QueryModule.h"

namespace vlk::fakeserver {

namespace {

constexpr std::string_view kErrorRecord = "<error>not found</error>";

RpcReply body(std::string payload) { return RpcReply{.payload = std::move(payload), .form = ReplyForm::Body}; }

}  // namespace

QueryModule::QueryModule(RpcModule& rpc) {
    rpc.handle([state = state_](const RpcRequest& request) {
        const std::string q = request.question();
        std::lock_guard lock(state->mutex);
        if (q == "nologin fna") {
            ++state->fna;
            // Format codes begin with "<": the table travels light-coded.
            return RpcReply{.payload = state->down ? "server down" : state->fieldNames, .form = ReplyForm::Light};
        }
        if (q.starts_with("set")) {
            state->sets.push_back(q);
            return RpcReply{.payload = state->setAnswer};
        }
        if ((q.starts_with("picture ") || q.starts_with("pictogram ")) && q.ends_with(" ToFile")) {
            const auto it = state->files.find(q);
            return body(it == state->files.end() ? std::string(kErrorRecord) : it->second);
        }
        return RpcReply{.payload = "unknown question", .status = 404};
    });
}

std::string QueryModule::tableString(const std::vector<std::vector<std::string>>& rows) {
    std::string table;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r) table += '\x03';
        for (size_t c = 0; c < rows[r].size(); ++c) {
            if (c) table += '\x02';
            table += rows[r][c];
        }
    }
    return table;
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

std::vector<std::string> QueryModule::setQuestions() const {
    std::lock_guard lock(state_->mutex);
    return state_->sets;
}

size_t QueryModule::fieldNameQuestions() const {
    std::lock_guard lock(state_->mutex);
    return state_->fna;
}

}  // namespace vlk::fakeserver
