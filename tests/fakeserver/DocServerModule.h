#pragma once
// The fake server's document server, the page "<base>ui.asp" with its
// actions: session ids, logout, documents (plain or gzip-coded), provider
// requests echoed back, and uploads, which it reads as the server side does
// (src/portalserver/FormData.h), not with the client's own code.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/portalserver/FormData.h"
#include "tests/fakeserver/FakeServer.h"

namespace vlk::fakeserver {

// How a document goes out: plain, or as a gzip member with that OS byte
// ("Content-Encoding: gzip").
enum class DocCoding { Plain, GzipOsUnknown /* 0xFF */, GzipOsUnix /* 3 */ };

using portalserver::DocUpload;
using portalserver::urlDecode;

class DocServerModule {
public:
    static constexpr std::string_view kPage = "ui.asp";
    static constexpr std::string_view kSession = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

    // Serves GET and POST of the page below the server's base path.
    explicit DocServerModule(FakeServer& server);

    // "http://127.0.0.1:PORT/Brindlet/ui.asp".
    std::string address() const;

    // "getsid" answers the session (at first kSession) for this user and
    // password, else "Login failed: unknown user or password".
    void setLogin(std::string user, std::string password);
    void setSession(std::string session);
    // "killsession" answers this (at first "Session Killed").
    void setLogoutAnswer(std::string answer);
    // "get" with this "did" answers the body in that coding; other numbers
    // answer "document not found".
    void putDocument(long did, std::string body, DocCoding coding = DocCoding::Plain);
    // "save" answers this body instead of <Document><did>N</did></Document>
    // (N: the number sent, else the next free one from 1000).
    void setSaveReply(std::string body);

    // "external": "provider=…\ndid=…\nparams=…\nverb=…\nbody=…", params being
    // the query without action, did, provider and sid, as it arrived.

    // Every address asked for, path and query as they arrived.
    std::vector<std::string> addresses() const;
    std::vector<DocUpload> uploads() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace vlk::fakeserver
