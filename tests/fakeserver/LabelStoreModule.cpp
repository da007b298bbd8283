/*
 * Answers label, pool and price questions on the RPC endpoint by matching the start of the
 * question text. The constructor wraps the handler it finds installed: State::answer is tried
 * first, and a question it does not know goes on to the earlier handler. Setters and answers share
 * one State under its mutex. Modules whose questions should still be answered have to be installed
 * before this one, since the earlier handler is taken once, at construction.
 */
#include "tests/fakeserver/LabelStoreModule.h"

#include "tests/fakeserver/QueryModule.h"

namespace vlk::fakeserver {

namespace {

// Ends with the opening apostrophe, so the rest of a matching question is the pool name and its
// closing apostrophe.
constexpr std::string_view kPoolRule = "sql SELECT KeepPrice FROM PriceTagPools WHERE PriceTagPoolName = '";

RpcReply packed(std::string payload) { return RpcReply{.payload = std::move(payload), .form = ReplyForm::Packed}; }

}  // namespace

struct LabelStoreModule::State {
    mutable std::mutex mutex;
    // Both maps hold their own copy of a label, so adding another with the same name but a new id
    // replaces only the copy in byName.
    std::map<std::string, Label> byID;
    std::map<std::string, Label> byName;
    std::string storeAnswer = "4712";
    std::vector<std::string> stored, ownPrices, sql, questions;
    std::map<std::string, std::vector<Pool>> pools;
    std::map<std::string, std::string> keepPrice;
    std::string ownPriceDefault;
    size_t ownPriceDefaultAsked = 0;

    // Without a label the record set has its columns but no rows. The nine values must stay in the
    // order of the nine column names; the label's own name is not among them.
    static std::string labelReply(const std::optional<Label>& label) {
        std::vector<std::vector<std::string>> rows;
        if (label) {
            const Label& l = *label;
            rows.push_back({l.productName, l.price, l.currencyID, l.customerCode, l.id, l.ean, l.templatePath,
                            l.format, l.lable});
        }
        return QueryModule::recordSet({"LableProductName", "Price", "CurrencyID", "CustomerProductCode", "LableID",
                                       "EAN", "Template", "PLFormat", "Lable"},
                                      rows);
    }

    // The answer when the question is the store's; nothing otherwise.
    std::optional<RpcReply> answer(const std::string& q) {
        // Covers lookup and recording together, so a getter on the test's thread never sees a
        // question counted but not yet listed.
        std::lock_guard lock(mutex);
        auto found = [](const std::map<std::string, Label>& labels, const std::string& key) -> std::optional<Label> {
            const auto it = labels.find(key);
            if (it == labels.end()) return std::nullopt;
            return it->second;
        };
        std::optional<RpcReply> reply;
        if (q.starts_with("lables all lid")) {
            // "lables all lid" is 14 characters and the key follows without a blank: "lables all
            // lid-5" looks up "-5".
            reply = packed(labelReply(found(byID, q.substr(14))));
        } else if (q.starts_with("lables all lnm")) {
            reply = packed(labelReply(found(byName, q.substr(14))));
        } else if (q.starts_with("setlable ")) {
            stored.push_back(q.substr(9));
            reply = RpcReply{.payload = storeAnswer};
        } else if (q.starts_with("setproduct priceonly ")) {
            // The offset 21 is the length of "setproduct priceonly " with its blank; it has to
            // change together with that text.
            ownPrices.push_back(q.substr(21));
            reply = RpcReply{.payload = ""};
        } else if (q.starts_with(kPoolRule)) {
            sql.push_back(q);
            std::string name = q.substr(kPoolRule.size());
            // Only the closing apostrophe goes. From "A''B'" the key becomes "A''B", still
            // doubled, which is how setKeepPrice() must be given the name.
            if (!name.empty() && name.back() == '\'') name.pop_back();
            const auto it = keepPrice.find(name);
            // A pool without a set rule gets an empty answer, not an error.
            reply = RpcReply{.payload = it == keepPrice.end() ? "" : it->second};
        } else if (q.starts_with("pricetagpools ")) {
            std::vector<std::vector<std::string>> rows;
            // An unknown label adds no pools, so its answer holds just the closing empty row.
            if (const auto it = pools.find(q.substr(14)); it != pools.end()) {
                for (const Pool& p : it->second) rows.push_back({p.name, p.id, p.shareAll, p.shareExplicitly});
            }
            // The server closes the list with an empty row.
            rows.push_back({"", "", "", ""});
            reply = packed(QueryModule::recordSet({"PriceTagPoolName", "PriceTagPoolID", "ShareAll", "ShareExplicitly"},
                                                  rows));
        } else if (q == "property private ChangeOwnPriceDefault") {
            ++ownPriceDefaultAsked;
            reply = RpcReply{.payload = ownPriceDefault};
        }
        // Questions passed on to the earlier handler leave reply empty and are not listed.
        if (reply) questions.push_back(q);
        return reply;
    }
};

LabelStoreModule::LabelStoreModule(RpcModule& rpc) : state_(std::make_shared<State>()) {
    // The argument is built before handle() runs, so next is the handler being replaced and not
    // this one. The shared pointer keeps the State alive for as long as the handler is installed,
    // even after the module is gone.
    rpc.handle([state = state_, next = rpc.handler()](const RpcRequest& request) {
        // The State's mutex is free again once answer() returns, so the earlier handler runs
        // without it.
        if (auto reply = state->answer(request.question())) return *reply;
        if (next) return next(request);
        return RpcReply{.payload = "unscripted question", .status = 404};
    });
}

void LabelStoreModule::addLabel(std::string lookupID, Label label) {
    std::lock_guard lock(state_->mutex);
    // Has to come first: it copies the label, and the next line moves it away.
    state_->byName[label.name] = label;
    state_->byID[std::move(lookupID)] = std::move(label);
}

void LabelStoreModule::setStoreAnswer(std::string answer) {
    std::lock_guard lock(state_->mutex);
    state_->storeAnswer = std::move(answer);
}

std::vector<std::string> LabelStoreModule::stored() const {
    std::lock_guard lock(state_->mutex);
    return state_->stored;
}

std::vector<std::string> LabelStoreModule::ownPrices() const {
    std::lock_guard lock(state_->mutex);
    return state_->ownPrices;
}

void LabelStoreModule::setPools(std::string labelID, std::vector<Pool> pools) {
    std::lock_guard lock(state_->mutex);
    // Replaces the label's whole list; an empty vector leaves it without pools.
    state_->pools[std::move(labelID)] = std::move(pools);
}

void LabelStoreModule::setKeepPrice(std::string sentName, std::string answer) {
    std::lock_guard lock(state_->mutex);
    state_->keepPrice[std::move(sentName)] = std::move(answer);
}

std::vector<std::string> LabelStoreModule::sqlQuestions() const {
    std::lock_guard lock(state_->mutex);
    return state_->sql;
}

void LabelStoreModule::setOwnPriceDefault(std::string answer) {
    std::lock_guard lock(state_->mutex);
    state_->ownPriceDefault = std::move(answer);
}

size_t LabelStoreModule::ownPriceDefaultQuestions() const {
    std::lock_guard lock(state_->mutex);
    // Counts how often the default was asked for, so a test can tell one question from repeated
    // ones.
    return state_->ownPriceDefaultAsked;
}

std::vector<std::string> LabelStoreModule::questions() const {
    std::lock_guard lock(state_->mutex);
    return state_->questions;
}

}  // namespace vlk::fakeserver
