#pragma once
// The fake server's RPC endpoint ("<base>/px32/post.asp"): scripted
// answers per question on the server side's own decoders and reply forms
// (src/portalserver/RpcRecords.h), and a record of the decoded requests.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/portalserver/RpcRecords.h"
#include "tests/fakeserver/FakeServer.h"

namespace vlk::fakeserver {

using portalserver::decodeRpcRequest;
using portalserver::lightEntities;
using portalserver::ReplyForm;
using portalserver::rpcReplyBody;
using portalserver::RpcReply;
using portalserver::RpcRequest;
namespace rpcdecode = portalserver::rpcdecode;

using RpcHandler = std::function<RpcReply(const RpcRequest&)>;

class RpcModule {
public:
    static constexpr std::string_view kEndpoint = portalserver::kRpcEndpoint;

    // Serves the endpoint below the server's base path until the server's
    // routes are reset.
    explicit RpcModule(FakeServer& server);

    // Answers to one exact question, in turn; the last one stays.
    void answer(std::string question, std::vector<RpcReply> replies);
    void answer(std::string question, RpcReply reply) { answer(std::move(question), std::vector{std::move(reply)}); }
    // Answers to every question whose first word (up to a blank) is `word`,
    // when no exact answer is set.
    void answerFirstWord(std::string word, RpcReply reply);
    // Computes the answer to any question no answer above covers.
    void handle(RpcHandler handler);
    // The handler set now (empty when none), for a module that answers some
    // questions itself and hands the others on.
    RpcHandler handler() const;
    // "computerproperty get|me,2" answers this folder (empty at first);
    // "...|me,3" answers the server's base address.
    void setDataFolder(std::string folder);
    // The label editor's currency questions: "gen currencyex" answers a
    // table of four currencies (CurrencyTablePayload) and "gen property
    // ndpCurrencyID" a one-row record set whose column 1 is
    // `defaultCurrency` (a currency id, or any text).
    void answerCurrencies(std::string defaultCurrency);
    // From now on a request whose P is not this session answers
    // "login failed : unknown session".
    void requireSession(std::string session);

    // Every request so far, decoded, in order.
    std::vector<RpcRequest> requests() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// A payload that pushes entries into the client's reply cache:
// "<addtocache>", the fields in the order given (a name "n1", "v1", ... and
// its text, each in the light coding CODE="L"), "</addtocache>" unless
// `closed` is false, then the answer. A pushed value must be a whole reply record; send
// the payload Packed, as its records would end a Raw content early.
std::string cachePushPayload(const std::vector<std::pair<std::string, std::string>>& fields,
                             const std::string& answer = {}, bool closed = true);

// The currency table the server keeps for a customer, a record set of the
// nine columns CurrencyID ... OwnEuroFactor: the mark (0) and the euro (4)
// at their fixed rates, a currency with a floating rate and the customer's
// own rate (20, "Fr.", CHF) and one with a fixed rate (21, "kr.", DKK).
std::string CurrencyTablePayload();

}  // namespace vlk::fakeserver
