#include "tests/fakeserver/DocServerModule.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>

#include <mutex>

namespace vlk::fakeserver {

struct DocServerModule::State {
    std::string base;
    mutable std::mutex mutex;
    std::string user, password;
    std::string session{DocServerModule::kSession};
    std::string logoutAnswer = "Session Killed";
    std::map<long, std::pair<std::string, DocCoding>> documents;
    std::optional<std::string> saveReply;
    long nextDid = 1000;
    std::vector<std::string> addresses;
    std::vector<DocUpload> uploads;
};

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

using Params = std::vector<std::pair<std::string, std::string>>;  // raw name, raw value

Params splitQuery(std::string_view query) {
    Params params;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        const size_t eq = part.find('=');
        if (!part.empty())
            params.emplace_back(std::string(part.substr(0, eq)),
                                eq == std::string_view::npos ? std::string() : std::string(part.substr(eq + 1)));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return params;
}

std::string param(const Params& params, std::string_view name) {
    for (const auto& [n, v] : params)
        if (n == name) return urlDecode(v);
    return {};
}

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

std::string textOf(const xmlNode* node) {
    std::string text;
    for (const xmlNode* c = node->children; c != nullptr; c = c->next)
        if (c->type == XML_TEXT_NODE && c->content != nullptr) text += reinterpret_cast<const char*>(c->content);
    return text;
}

const xmlNode* child(const xmlNode* parent, const char* name) {
    for (const xmlNode* c = parent->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, reinterpret_cast<const xmlChar*>(name)) == 0) return c;
    return nullptr;
}

// The upload document as a server reads it: no network, no entities.
DocUpload readUpload(const std::string& xml) {
    DocUpload upload;
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) return DocUpload{.error = "no XML"};
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr || xmlStrcmp(root->name, reinterpret_cast<const xmlChar*>("Document")) != 0)
        return DocUpload{.error = "no Document"};
    if (xmlHasProp(root, reinterpret_cast<const xmlChar*>("did")) != nullptr) {
        xmlChar* did = xmlGetProp(root, reinterpret_cast<const xmlChar*>("did"));
        upload.did = reinterpret_cast<const char*>(did);
        xmlFree(did);
    }
    const xmlNode* name = child(root, "Name");
    const xmlNode* format = child(root, "Format");
    const xmlNode* data = child(root, "Data");
    if (name == nullptr || format == nullptr || data == nullptr) return DocUpload{.error = "missing element"};
    upload.name = textOf(name);
    upload.format = textOf(format);
    xmlChar* type = xmlGetNsProp(data, reinterpret_cast<const xmlChar*>("dt"),
                                 reinterpret_cast<const xmlChar*>("urn:schemas-microsoft-com:datatypes"));
    const bool base64 = type != nullptr && xmlStrcmp(type, reinterpret_cast<const xmlChar*>("bin.base64")) == 0;
    xmlFree(type);
    if (!base64) return DocUpload{.error = "Data is not bin.base64"};
    if (xmlHasProp(data, reinterpret_cast<const xmlChar*>("tempfile")) == nullptr)
        return DocUpload{.error = "Data without tempfile"};
    const std::string coded = textOf(data);
    if (coded.size() % 4 != 0) return DocUpload{.error = "Base64 length"};
    std::string bytes(coded.size() / 4 * 3 + 1, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(coded.data()), static_cast<int>(coded.size()));
    if (n < 0) return DocUpload{.error = "Base64"};
    size_t size = static_cast<size_t>(n);
    // The block decoder counts the fill as bytes.
    for (size_t i = coded.size(); i > 0 && coded[i - 1] == '=' && size > 0; --i) --size;
    bytes.resize(size);
    upload.data = std::move(bytes);
    return upload;
}

}  // namespace

std::string urlDecode(std::string_view coded) {
    std::string out;
    for (size_t i = 0; i < coded.size(); ++i) {
        if (coded[i] == '+') {
            out += ' ';
        } else if (coded[i] == '%' && i + 2 < coded.size() && hexValue(coded[i + 1]) >= 0 &&
                   hexValue(coded[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(coded[i + 1]) * 16 + hexValue(coded[i + 2]));
            i += 2;
        } else {
            out += coded[i];
        }
    }
    return out;
}

DocServerModule::DocServerModule(FakeServer& server) : state_(std::make_shared<State>()) {
    state_->base = server.baseUrl();
    const std::string path = std::string(FakeServer::kBasePath) + std::string(kPage);
    std::weak_ptr<State> weak = state_;
    Handler handler = [weak](const Request& request) -> Answer {
        auto s = weak.lock();
        if (!s) return Answer{.status = 404, .body = "gone"};
        const Params params = splitQuery(request.query);
        const std::string action = param(params, "action");
        std::lock_guard lock(s->mutex);
        s->addresses.push_back(request.path + "?" + request.query);
        if (action == "getsid") {
            const bool ok = !s->user.empty() && param(params, "txtusername") == s->user &&
                            param(params, "txtpassword") == s->password;
            return Answer{.body = ok ? s->session : "Login failed: unknown user or password"};
        }
        if (action == "killsession") return Answer{.body = s->logoutAnswer};
        if (action == "get") {
            long did = 0;
            try {
                did = std::stol(param(params, "did"));
            } catch (const std::exception&) {
            }
            const auto it = s->documents.find(did);
            if (it == s->documents.end()) return Answer{.status = 404, .body = "document not found"};
            const auto& [body, coding] = it->second;
            if (coding == DocCoding::Plain) return Answer{.body = body};
            std::string member = gzip(body);
            member[9] = static_cast<char>(coding == DocCoding::GzipOsUnknown ? 0xFF : 3);
            return Answer{.headers = {{"Content-Encoding", "gzip"}}, .body = std::move(member)};
        }
        if (action == "external") {
            std::string rest;
            for (const auto& [n, v] : params)
                if (n != "action" && n != "did" && n != "provider" && n != "sid") rest += "&" + n + "=" + v;
            return Answer{.body = "provider=" + param(params, "provider") + "\ndid=" + param(params, "did") +
                                  "\nparams=" + rest + "\nverb=" + request.method + "\nbody=" + request.body};
        }
        if (action == "save") {
            const std::string_view body = request.body;
            DocUpload upload = body.substr(0, 5) == "data="
                                   ? readUpload(urlDecode(body.substr(5)))
                                   : DocUpload{.error = "no data field"};
            upload.fileext = param(params, "fileext");
            std::string did = param(params, "did");
            if (did.empty()) did = std::to_string(s->nextDid++);
            s->uploads.push_back(upload);
            if (s->saveReply) return Answer{.body = *s->saveReply};
            return Answer{.body = "<Document><did>" + did + "</did></Document>"};
        }
        return Answer{.status = 400, .body = "unknown action"};
    };
    server.handle("GET", path, handler);
    server.handle("POST", path, handler);
}

std::string DocServerModule::address() const { return state_->base + std::string(kPage); }

void DocServerModule::setLogin(std::string user, std::string password) {
    std::lock_guard lock(state_->mutex);
    state_->user = std::move(user);
    state_->password = std::move(password);
}

void DocServerModule::setSession(std::string session) {
    std::lock_guard lock(state_->mutex);
    state_->session = std::move(session);
}

void DocServerModule::setLogoutAnswer(std::string answer) {
    std::lock_guard lock(state_->mutex);
    state_->logoutAnswer = std::move(answer);
}

void DocServerModule::putDocument(long did, std::string body, DocCoding coding) {
    std::lock_guard lock(state_->mutex);
    state_->documents[did] = {std::move(body), coding};
}

void DocServerModule::setSaveReply(std::string body) {
    std::lock_guard lock(state_->mutex);
    state_->saveReply = std::move(body);
}

std::vector<std::string> DocServerModule::addresses() const {
    std::lock_guard lock(state_->mutex);
    return state_->addresses;
}

std::vector<DocUpload> DocServerModule::uploads() const {
    std::lock_guard lock(state_->mutex);
    return state_->uploads;
}

}  // namespace vlk::fakeserver
