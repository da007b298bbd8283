#include "tests/fakeserver/RpcModule.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace vlk::fakeserver {

std::string cachePushPayload(const std::vector<std::pair<std::string, std::string>>& fields,
                             const std::string& answer, bool closed) {
    std::string out = "<addtocache>";
    // Light coding, as a record writer codes a value that holds a record.
    for (const auto& [name, value] : fields) out += portalserver::lightField(name, value);
    if (closed) out += "</addtocache>";
    return out + answer;
}

struct RpcModule::State {
    mutable std::mutex mutex;
    std::string baseUrl;
    std::map<std::string, std::vector<RpcReply>> exact;
    std::map<std::string, size_t> turn;
    std::map<std::string, RpcReply> firstWord;
    RpcHandler handler;
    std::string dataFolder;
    std::optional<std::string> session;
    std::vector<RpcRequest> requests;

    RpcReply replyTo(const RpcRequest& r) {
        std::unique_lock lock(mutex);
        requests.push_back(r);
        if (!r.error.empty()) return RpcReply{.payload = "undecodable: " + r.error, .status = 400};
        if (session && r.field("P") != *session) return RpcReply{.payload = "login failed : unknown session"};
        const std::string q = r.question();
        if (auto it = exact.find(q); it != exact.end() && !it->second.empty()) {
            size_t& n = turn[q];
            const RpcReply& reply = it->second[std::min(n, it->second.size() - 1)];
            ++n;
            return reply;
        }
        if (q == "computerproperty get|me,3") return RpcReply{.payload = baseUrl};
        if (q == "computerproperty get|me,2") return RpcReply{.payload = dataFolder};
        if (auto it = firstWord.find(q.substr(0, q.find(' '))); it != firstWord.end()) return it->second;
        if (handler) {
            RpcHandler h = handler;
            lock.unlock();
            return h(r);
        }
        return RpcReply{.payload = "unscripted question", .status = 404};
    }
};

RpcModule::RpcModule(FakeServer& server) : state_(std::make_shared<State>()) {
    state_->baseUrl = server.baseUrl();
    std::shared_ptr<State> state = state_;
    server.handle("POST", std::string(FakeServer::kBasePath) + std::string(kEndpoint), [state](const Request& request) {
        const RpcReply reply = state->replyTo(decodeRpcRequest(request.body));
        return Answer{.status = reply.status, .body = rpcReplyBody(reply)};
    });
}

void RpcModule::answer(std::string question, std::vector<RpcReply> replies) {
    std::lock_guard lock(state_->mutex);
    state_->turn.erase(question);
    state_->exact[std::move(question)] = std::move(replies);
}

std::string CurrencyTablePayload() {
    const std::string fs = "\x02", rs = "\x03";
    std::string names;
    for (const char* n : {"CurrencyID", "NameOfCurrency", "SignOfCurrency", "IntCurrencyCode", "SmallestCurrencyUnit",
                          "RoundFactor", "EuroFactor", "EuroFactorIsFix", "OwnEuroFactor"})
        names += n + fs;
    std::string rows;
    for (const char* row : {"0|Deutsche Mark|DM|DEM|0.01|0|1.95583|1|0", "4|Euro|\x80|EUR|0.01|0|1|1|0",
                            "20|Schweizer Franken|Fr.|CHF|0.05|0|1.5|0|0.95", "21|D\xE4nische Krone|kr.|DKK|0.01|0|7.46|1|0"}) {
        std::string line = row;
        for (char& c : line) {
            if (c == '|') c = '\x02';
        }
        rows += line + fs + rs;
    }
    return "<rows >4</rows><FLDS >" + names + "</FLDS><RS >" + rows + "</RS>";
}

void RpcModule::answerCurrencies(std::string defaultCurrency) {
    answer("gen currencyex", RpcReply{.payload = CurrencyTablePayload(), .form = ReplyForm::Packed});
    answer("gen property ndpCurrencyID",
           RpcReply{.payload = "<rows >1</rows><FLDS >Name\x02Value\x02</FLDS><RS >ndpCurrencyID\x02" +
                               defaultCurrency + "\x02\x03</RS>",
                    .form = ReplyForm::Packed});
}

void RpcModule::answerFirstWord(std::string word, RpcReply reply) {
    std::lock_guard lock(state_->mutex);
    state_->firstWord[std::move(word)] = std::move(reply);
}

void RpcModule::handle(RpcHandler handler) {
    std::lock_guard lock(state_->mutex);
    state_->handler = std::move(handler);
}

RpcHandler RpcModule::handler() const {
    std::lock_guard lock(state_->mutex);
    return state_->handler;
}

void RpcModule::setDataFolder(std::string folder) {
    std::lock_guard lock(state_->mutex);
    state_->dataFolder = std::move(folder);
}

void RpcModule::requireSession(std::string session) {
    std::lock_guard lock(state_->mutex);
    state_->session = std::move(session);
}

std::vector<RpcRequest> RpcModule::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

}  // namespace vlk::fakeserver
