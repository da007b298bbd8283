/*
 * Serves one page for GET and POST through a single handler that picks its branch by the query's
 * "action". The handler and the setters share one State under its mutex, so a test can change
 * answers while the server runs. Each request is logged first and then answered from that State.
 * The routes live in the FakeServer, so FakeServer::reset() drops them and a module has to be
 * constructed after it, not before.
 */
#include "tests/fakeserver/DocServerModule.h"

#include <mutex>

namespace vlk::fakeserver {

struct DocServerModule::State {
    // Written once in the constructor, before the routes exist, which is why address() reads it
    // without the mutex.
    std::string base;
    mutable std::mutex mutex;
    std::string user, password;
    std::string session{DocServerModule::kSession};
    std::string logoutAnswer = "Session Killed";
    std::map<long, std::pair<std::string, DocCoding>> documents;
    std::optional<std::string> saveReply;
    // Advances only for a "save" that sends no did.
    long nextDid = 1000;
    std::vector<std::string> addresses;
    std::vector<DocUpload> uploads;
};

namespace {

using portalserver::Params;
using portalserver::param;
using portalserver::readUpload;
using portalserver::splitQuery;

}  // namespace

DocServerModule::DocServerModule(FakeServer& server) : state_(std::make_shared<State>()) {
    state_->base = server.baseUrl();
    const std::string path = std::string(FakeServer::kBasePath) + std::string(kPage);
    // The routes may outlive the module, so the handler holds only a weak reference. Once the
    // module is gone, requests get 404 "gone"; while one is being answered, the locked pointer
    // keeps the State alive.
    std::weak_ptr<State> weak = state_;
    Handler handler = [weak](const Request& request) -> Answer {
        auto s = weak.lock();
        if (!s) return Answer{.status = 404, .body = "gone"};
        const Params params = splitQuery(request.query);
        const std::string action = param(params, "action");
        // Held until the answer is built, so requests to this page run one at a time and see no
        // half-made change from a setter.
        std::lock_guard lock(s->mutex);
        // Logged before the action is looked at, so refused logins and unknown actions are listed
        // too. The "?" is added even when the query is empty.
        s->addresses.push_back(request.path + "?" + request.query);
        if (action == "getsid") {
            // While no user is set, every login is refused, even one that sends an empty name.
            const bool ok = !s->user.empty() && param(params, "txtusername") == s->user &&
                            param(params, "txtpassword") == s->password;
            return Answer{.body = ok ? s->session : "Login failed: unknown user or password"};
        }
        if (action == "killsession") return Answer{.body = s->logoutAnswer};
        if (action == "get") {
            long did = 0;
            try {
                // std::stol throws on text without a leading number or out of range; did then
                // stays 0 and normally ends in the 404 below. Trailing text is ignored: "12abc"
                // looks up 12.
                did = std::stol(param(params, "did"));
            } catch (const std::exception&) {
            }
            const auto it = s->documents.find(did);
            if (it == s->documents.end()) return Answer{.status = 404, .body = "document not found"};
            const auto& [body, coding] = it->second;
            if (coding == DocCoding::Plain) return Answer{.body = body};
            std::string member = gzip(body);
            // Byte 9 is the OS field, the last byte of the fixed ten-byte gzip header. The
            // checksum in the trailer covers the uncompressed data, so changing this byte leaves
            // the member readable.
            member[9] = static_cast<char>(coding == DocCoding::GzipOsUnknown ? 0xFF : 3);
            return Answer{.headers = {{"Content-Encoding", "gzip"}}, .body = std::move(member)};
        }
        if (action == "external") {
            std::string rest;
            // Each remaining parameter gets a leading "&", so a single x=1 comes back as
            // "params=&x=1".
            for (const auto& [n, v] : params)
                if (n != "action" && n != "did" && n != "provider" && n != "sid") rest += "&" + n + "=" + v;
            return Answer{.body = "provider=" + param(params, "provider") + "\ndid=" + param(params, "did") +
                                  "\nparams=" + rest + "\nverb=" + request.method + "\nbody=" + request.body};
        }
        if (action == "save") {
            const std::string_view body = request.body;
            // Everything after the five characters "data=" is decoded as one value, so a later "&"
            // does not start another field. A body without that prefix is still recorded, with its
            // error set.
            DocUpload upload = body.substr(0, 5) == "data="
                                   ? readUpload(urlDecode(body.substr(5)))
                                   : DocUpload{.error = "no data field"};
            upload.fileext = param(params, "fileext");
            std::string did = param(params, "did");
            // The first save without a did gets 1000, the next 1001. The number is used up even
            // when a set reply hides it from the client.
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
    // A second document with the same did replaces the first.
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
