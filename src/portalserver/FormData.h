#pragma once
// What a server reads from a request besides the RPC records: query and
// form values ("a=1&b=x+y", percent and "+" coded) and the document
// server's upload document, read with libxml2 and OpenSSL's Base64
// decoder, not with the client's own code.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vlk::portalserver {

// Percent and "+" decoding of a query or form value.
std::string urlDecode(std::string_view coded);
// Percent coding of a value for a query or a form: letters, digits and
// "-._~" stay, everything else becomes "%XX".
std::string urlEncode(std::string_view plain);

// The parts of a query or form body, names and values still coded, in order.
using Params = std::vector<std::pair<std::string, std::string>>;
Params splitQuery(std::string_view query);
// The decoded value of the first part of that name; empty when none.
std::string param(const Params& params, std::string_view name);

// One upload document ("<Document did=..><Name/><Format/><Data
// dt:dt="bin.base64" tempfile=""/>") as the server read it; `error` names
// what did not parse.
struct DocUpload {
    std::string name{};
    std::string format{};
    std::string data{};
    std::optional<std::string> did{};  // the attribute, when sent
    std::string fileext{};             // the query parameter, decoded
    std::string error{};
};
DocUpload readUpload(const std::string& xml);

}  // namespace vlk::portalserver
