#pragma once
// The fake server's RPC endpoint ("<base>/px32/post.asp"). It takes every
// request apart by its own route (tag scan, its own length-prefixed Base64
// and entity decoders, zlib), so that a fault shared with the client's codec
// cannot hide, records the decoded fields and answers in reply forms it
// writes itself.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/fakeserver/FakeServer.h"

namespace vlk::fakeserver {

// One decoded request: its inner fields in the order they arrived, values
// as Windows-1252 bytes. `error` names the step that could not decode it.
struct RpcRequest {
    std::vector<std::pair<std::string, std::string>> fields;
    std::string error;

    // The first field of that name; empty when there is none.
    std::string field(std::string_view name) const;
    std::string question() const { return field("Q"); }
};

// How the payload goes into the reply.
enum class ReplyForm {
    Raw,         // <content>payload</content>
    Light,       // CODE="L": & < > ' as numeric entities
    Packed,      // CRYPT="E" CODE="B", as the client packs its request
    Enciphered,  // code="<cipherCode>" LEN: a crypt block under the default key
    Body,        // the payload is the whole body, no record (pictures)
};

struct RpcReply {
    std::string payload{};
    ReplyForm form = ReplyForm::Raw;
    int status = 200;
    std::string cipherCode = "u";  // the "code" property of an enciphered reply
};

using RpcHandler = std::function<RpcReply(const RpcRequest&)>;

class RpcModule {
public:
    static constexpr std::string_view kEndpoint = "px32/post.asp";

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

// The light coding of a record value: & < > ' as numeric entities.
std::string lightEntities(std::string_view payload);

// The reply body of a payload in a form (what the endpoint sends).
std::string rpcReplyBody(const RpcReply& reply);

// The server's decoders, open to the tests of the fake server.
namespace rpcdecode {
// The system's length-prefixed Base64 (three-byte little-endian stated
// length, lowest six bits first); false when the stated length is wrong.
bool base64(std::string_view coded, std::string& out);
std::string base64Encode(std::string_view data);
// A four-byte big-endian length followed by a zlib stream.
bool unpack(std::string_view container, std::string& out);
std::string pack(std::string_view data);
std::string entities(std::string_view coded);
}  // namespace rpcdecode

}  // namespace vlk::fakeserver
