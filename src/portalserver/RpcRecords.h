#pragma once
// The server's side of the RPC endpoint ("px32/post.asp"): a request taken
// apart by its own route (tag scan, its own length-prefixed Base64 and
// entity decoders, zlib), so that a fault shared with the client's codec
// cannot hide, and the reply forms and record sets the server writes.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vlk::portalserver {

// The endpoint below a server's base path.
inline constexpr std::string_view kRpcEndpoint = "px32/post.asp";

// One decoded request: its inner fields in the order they arrived, values
// as Windows-1252 bytes. `error` names the step that could not decode it.
struct RpcRequest {
    std::vector<std::pair<std::string, std::string>> fields;
    std::string error;

    // The first field of that name; empty when there is none.
    std::string field(std::string_view name) const;
    std::string question() const { return field("Q"); }
};

// The most a request unpacks to unless the caller says otherwise.
inline constexpr size_t kMaxUnpacked = size_t(64) << 20;

// Whether a request is let in, from its question "Q" as it stands in the
// record (entities still coded) and its session "P" (decoded; empty when
// missing or longer than any session id).
using Admission = std::function<bool(std::string_view question, const std::string& session)>;

// The request body of a POST to the endpoint, decoded: at most
// `mostUnpacked` bytes unpacked (a container stating more is refused as
// "zlib"). With `admit` the question and session are read first, and a
// request it refuses is given no fields: nothing more of it is copied.
RpcRequest decodeRpcRequest(std::string_view body, size_t mostUnpacked = kMaxUnpacked, const Admission& admit = {});

// The top-level fields of a record text (a request's inner record, a
// record a question carries), their values' numeric entities decoded, in
// order.
std::vector<std::pair<std::string, std::string>> recordFields(std::string_view record);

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

// The reply body of a payload in a form (what the endpoint sends).
std::string rpcReplyBody(const RpcReply& reply);

// The light coding of a record value: & < > ' as numeric entities.
std::string lightEntities(std::string_view payload);
// A record field with its value in the light coding.
std::string lightField(const std::string& name, const std::string& value);

// A record set of these fields and rows, light-coded: "rows", "FLDS" and
// "RS", each cell ending with character 2, each row with character 3. With
// `columnCount` also "cols" after "rows", as a product record carries it
// (its readers find a column's first cell by the count and the names).
std::string recordSet(const std::vector<std::string>& fields, const std::vector<std::vector<std::string>>& rows,
                      bool columnCount = false);

// A table reply: "rows", "cols", "flds", "FORMAT" (left out when empty)
// and "RS", the texts light-coded, cells joined by character 2 and every
// row ended by character 3. Send it Packed.
struct Table {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;
    std::string format;
};
std::string tableReply(const Table& table);

// A table string: cells joined by character 2, rows by character 3.
std::string tableString(const std::vector<std::vector<std::string>>& rows);

// The decoders and encoders of the request and reply forms.
namespace rpcdecode {
// The system's length-prefixed Base64 (three-byte little-endian stated
// length, lowest six bits first); false when the stated length is wrong.
bool base64(std::string_view coded, std::string& out);
std::string base64Encode(std::string_view data);
// A four-byte big-endian length followed by a zlib stream; false for a
// stated length beyond `most` or a stream that does not give it.
bool unpack(std::string_view container, std::string& out, size_t most = kMaxUnpacked);
std::string pack(std::string_view data);
std::string entities(std::string_view coded);
}  // namespace rpcdecode

}  // namespace vlk::portalserver
