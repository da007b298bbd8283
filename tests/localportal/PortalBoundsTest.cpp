// What another local user can do to the demo's local portal, and what a
// request may cost before the portal knows whose it is: the RPC endpoint's
// scan of hostile bodies in time linear in them, a request without a
// session unpacked no further than the largest real question, sign-ins
// that need the installation's own password and are throttled when they
// fail, sessions that only their own sign-out or their age end, documents
// bounded in number and bytes however their saves name them, and the
// demo's portal told from anything else that listens on its port.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <netinet/in.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <regex>

#include "src/localportal/Certificate.h"
#include "src/localportal/Sessions.h"
#include "src/portalserver/FormData.h"
#include "src/portalserver/HttpServer.h"
#include "src/portalserver/RpcRecords.h"
#include "tests/localportal/PortalFixture.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/ThrowAwayUsers.h"

namespace localportaltest {
namespace {

using vlk::localportal::LocalPortal;
using vlk::localportal::Sessions;
namespace rpcdecode = vlk::portalserver::rpcdecode;

std::string repeat(const std::string& s, size_t times) {
    std::string out;
    out.reserve(s.size() * times);
    for (size_t i = 0; i < times; ++i) out += s;
    return out;
}

// A body of `size` bytes: the piece repeated between head and tail, padded
// with blanks.
std::string sized(const std::string& head, const std::string& piece, size_t size, const std::string& tail = {}) {
    std::string body = head + repeat(piece, (size - head.size() - tail.size()) / piece.size());
    body.resize(size - tail.size(), ' ');
    return body + tail;
}

// The RPC request body of an inner record, packed as the client packs it.
std::string packedBody(const std::string& inner) {
    return "<content CRYPT=\"E\" CODE=\"B\" >" + rpcdecode::base64Encode(rpcdecode::pack(inner)) + "</content>";
}

constexpr char kUnknownSession[] = "<content>login failed : unknown session</content>";

double threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

class PortalBoundsTest : public PortalTest {
protected:
    static Reply rpc(const std::string& body) { return request("/Brindlet/px32/post.asp", body); }
};

TEST_F(PortalBoundsTest, HostileBodiesCostTimeLinearInThem) {
    struct Case {
        const char* name;
        std::string head, piece, tail{};
    };
    const Case cases[] = {
        {"a start tag whose name is end tags, and end tags", "<" + repeat("</", 512) + ">", "</"},
        {"a long name, then end tags of it cut one short", "<" + std::string(64, 'a') + ">", "</" + std::string(64, 'a')},
        {"a name of 64 letters, then partial end tags of every length", "<" + std::string(64, 'n') + ">",
         "</nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn</nnnnnnnnnnnnnnnn</n"},
        {"empty elements without end, many", "", "<a>"},
        {"whole elements, none of them the content", "", "<a></a>"},
        {"a start tag that never ends", "<content ", "x"},
        {"the content's value never closed", "<content>", "QUJD"},
        {"the content of control characters and foreign letters", "<content>", "\x01\x7f\xe4\x1f"},
        {"the content of Base64 of a container stating too much", "<content>", "////", "</content>"},
        {"the content of Base64 of a container that is no zlib", "<content>", "AAAg", "</content>"},
    };
    // The budgets are about three times what the sanitized test build
    // takes (its libraries lightly optimised, the reading about 1.1 s for
    // the largest body): reading that grows faster than the body costs a
    // multiple of that, not a fraction.
    struct Bound {
        size_t size;
        double seconds;
    } const bounds[] = {{300u << 10, 0.15}, {(8u << 20) - 1024, 3.0}};
    for (const Bound& b : bounds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << b.size << " bytes");
            const std::string body = sized(c.head, c.piece, b.size, c.tail);
            // The portal's own reading of the body, on this thread's clock.
            const double before = threadCpu();
            const auto decoded = vlk::portalserver::decodeRpcRequest(
                body, LocalPortal::kMaxQuestion, [](std::string_view, const std::string&) { return false; });
            const double spent = threadCpu() - before;
            EXPECT_TRUE(decoded.fields.empty());
            EXPECT_LT(spent, b.seconds);
        }
    }
    // As the portal answers such a body.
    const Reply reply = rpc(sized("<" + repeat("</", 512) + ">", "</", (8u << 20) - 1024));
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body, "<content>undecodable: no content</content>");
}

// The questions a request carries are unpacked before the portal knows
// whose they are: as far as the largest real question at most, and then
// nothing of a request without a session is copied.
TEST_F(PortalBoundsTest, ARequestWithoutASessionIsUnpackedNoFurtherThanTheLargestQuestion) {
    constexpr size_t n = LocalPortal::kMaxQuestion;
    struct Case {
        const char* name;
        std::string inner;
        long status;
        std::string answer;
    } const cases[] = {
        {"a question of the largest size, no session", "<Q CODE=\"L\" >" + std::string(n - 40, 'q') + "</Q>", 200,
         kUnknownSession},
        {"end tags of the question, unending", "<Q>" + repeat("</Q", (n - 8) / 3), 200, kUnknownSession},
        {"a session of a megabyte", "<Q>gen currencyex</Q><P>" + std::string(1u << 20, 'A') + "</P>", 200,
         kUnknownSession},
        {"one byte past the largest", std::string(n + 1, 'q'), 400, "<content>undecodable: zlib</content>"},
        {"a zlib bomb", std::string(size_t(60) << 20, '<'), 400, "<content>undecodable: zlib</content>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = packedBody(c.inner);
        EXPECT_LT(body.size(), size_t(200) << 10) << "small bodies";
        Reply reply;
        const std::optional<size_t> peak = vlk::testsupport::peakHeapOf([&] { reply = rpc(body); });
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.answer);
        if (peak) {
            EXPECT_LE(*peak, 2 * n);
        }
    }
    // What the label road asks before any sign-in is still answered.
    const Reply open = rpc(packedBody("<Q CODE=\"L\" >computerproperty get|me,3</Q><P CODE=\"L\" ></P>"));
    EXPECT_EQ(open.status, 200);
    EXPECT_NE(open.body.find("<content"), std::string::npos) << open.body;
}

// Every document a save adds counts, whatever id it names; together they
// hold at most the bound's bytes; replacing one counts its new size only.
TEST_F(PortalBoundsTest, DocumentsAreBoundedInNumberAndBytesHoweverTheirSavesNameThem) {
    const std::string sid =
        request("/Brindlet/ui.asp?action=getsid&txtusername=demo&txtpassword=" + portal().password()).body;
    ASSERT_EQ(sid.size(), 36u) << sid;
    const fs::path documents = folder() / "portal" / "documents";
    const auto save = [&](const std::string& did, size_t bytes) {
        // Plain Base64 as MSXML writes it: "ZGRk" is "ddd".
        const std::string data = "<Document xmlns:dt=\"urn:schemas-microsoft-com:datatypes\"><Name>a.txt</Name>"
                                 "<Format>text/plain</Format><Data dt:dt=\"bin.base64\" tempfile=\"\">" +
                                 repeat("ZGRk", bytes / 3) + "</Data></Document>";
        return request("/Brindlet/ui.asp?action=save&fileext=txt&sid=" + sid + (did.empty() ? "" : "&did=" + did),
                       "data=" + vlk::portalserver::urlEncode(data))
            .status;
    };
    const auto count = [&] {
        return std::distance(fs::directory_iterator(documents), fs::directory_iterator());
    };
    // 999 documents there already.
    for (int i = 0; i < 999; ++i) std::ofstream(documents / (std::to_string(2000 + i) + ".doc")) << "x";
    struct Step {
        const char* name;
        std::string did;
        size_t bytes;
        long status;
    } const steps[] = {
        {"the thousandth, under an id of the save's", "100000001", 3, 200},
        {"one more under another new id", "100000002", 3, 507},
        {"one more without an id", "", 3, 507},
        {"a document there, replaced", "2000", 3, 200},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(save(s.did, s.bytes), s.status);
        EXPECT_EQ(count(), 1000);
    }
    EXPECT_FALSE(fs::exists(documents / "100000002.doc"));

    // The bytes of all of them: 63 MiB there already (one sparse file).
    for (const auto& entry : fs::directory_iterator(documents)) fs::remove(entry.path());
    {
        std::ofstream big(documents / "3000.doc", std::ios::binary);
        big.seekp((std::streamoff(63) << 20) - 1);
        big.put('x');
    }
    const Step bytes[] = {
        {"a mebibyte and a half more", "", 3 << 20 >> 1, 507},
        {"a small one", "", 3000, 200},
        {"the large one replaced by a mebibyte and a half", "3000", 3 << 20 >> 1, 200},
    };
    for (const Step& s : bytes) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(save(s.did, s.bytes), s.status);
    }
    EXPECT_EQ(fs::file_size(documents / "3000.doc"), size_t(3) << 20 >> 1);
}

// Another user does not know the installation's password: its sign-ins
// fail, are soon throttled, and end no session of the user's.
class PortalSignInBoundsTest : public PortalTest {};

TEST_F(PortalSignInBoundsTest, AnotherUsersSignInsEndNoSessionOfTheUsers) {
    const std::string mine = signIn();
    ASSERT_EQ(mine.size(), 36u);
    std::map<long, int> answers;
    for (int i = 0; i < 80; ++i) {
        const std::string password = i % 2 ? "demo" : "guess-" + std::to_string(i);
        ++answers[request("/Wayglass/login.aspx", "user=demo&password=" + password).status];
    }
    EXPECT_EQ(answers[200], 0);
    EXPECT_GE(answers[403], Sessions::kFreeFailures + 1);
    EXPECT_GT(answers[429], 0) << "the sign-in is shut for a while";
    EXPECT_EQ(answers[403] + answers[429], 80);
    // The user's session goes on.
    const Reply start = request("/Wayglass/start.aspx?sid=" + mine + "&vlkuseragent=jux");
    EXPECT_EQ(start.status, 200);
    EXPECT_NE(start.body.find("produkt.aspx"), std::string::npos);
}

// The sessions and the throttle on a clock of the test's own.
TEST(PortalSessions, OnlyTheirOwnSignOutOrTheirAgeEndSessions) {
    Sessions::Clock::time_point now{};
    Sessions sessions("demo", "abcd-efgh-ijkm-npqr", [&] { return now; });
    using std::chrono::hours;
    using std::chrono::milliseconds;
    using std::chrono::seconds;

    const Sessions::SignIn first = sessions.signIn("demo", "abcd-efgh-ijkm-npqr");
    ASSERT_EQ(first.outcome, Sessions::Outcome::SignedIn);
    std::vector<std::string> more;
    for (size_t i = 1; i < Sessions::kMaxSessions; ++i) more.push_back(sessions.signIn("demo", "abcd-efgh-ijkm-npqr").id);
    EXPECT_EQ(sessions.signIn("demo", "abcd-efgh-ijkm-npqr").outcome, Sessions::Outcome::Full)
        << "a full table drops no session for a new one";
    EXPECT_TRUE(sessions.valid(first.id));
    sessions.end(more.back());
    EXPECT_FALSE(sessions.valid(more.back()));
    EXPECT_EQ(sessions.signIn("demo", "abcd-efgh-ijkm-npqr").outcome, Sessions::Outcome::SignedIn);

    // Used now and then, a session stays; left alone past its age, it goes.
    now += hours(11);
    EXPECT_TRUE(sessions.valid(first.id));
    now += hours(11);
    EXPECT_TRUE(sessions.valid(first.id));
    EXPECT_FALSE(sessions.valid(more.front()));
    EXPECT_EQ(sessions.signIn("demo", "abcd-efgh-ijkm-npqr").outcome, Sessions::Outcome::SignedIn);

    // Failures: free at first, then each shuts the sign-in for twice as
    // long as the last, up to a minute, whoever asks then.
    struct Try {
        milliseconds after;
        const char* password;
        Sessions::Outcome outcome;
    } const tries[] = {
        {milliseconds(0), "demo", Sessions::Outcome::Refused},
        {milliseconds(0), "", Sessions::Outcome::Refused},
        {milliseconds(0), "ABCD-EFGH-IJKM-NPQR", Sessions::Outcome::Refused},
        {milliseconds(0), "abcd-efgh-ijkm-npq", Sessions::Outcome::Refused},
        {milliseconds(0), "x", Sessions::Outcome::Refused},
        {milliseconds(0), "x", Sessions::Outcome::Refused},  // shut for a second
        {milliseconds(900), "abcd-efgh-ijkm-npqr", Sessions::Outcome::Throttled},
        {milliseconds(200), "x", Sessions::Outcome::Refused},  // shut for two seconds
        {milliseconds(1900), "x", Sessions::Outcome::Throttled},
        {milliseconds(200), "x", Sessions::Outcome::Refused},  // four
        {milliseconds(4100), "x", Sessions::Outcome::Refused},  // eight
        {milliseconds(8100), "x", Sessions::Outcome::Refused},  // sixteen
        {milliseconds(16100), "x", Sessions::Outcome::Refused},  // thirty-two
        {milliseconds(32100), "x", Sessions::Outcome::Refused},  // sixty
        {milliseconds(59900), "abcd-efgh-ijkm-npqr", Sessions::Outcome::Throttled},
        {milliseconds(200), "x", Sessions::Outcome::Refused},  // sixty at most
        {milliseconds(60100), "abcd-efgh-ijkm-npqr", Sessions::Outcome::SignedIn},
        {milliseconds(0), "x", Sessions::Outcome::Refused},  // counted from the start again
        {milliseconds(0), "x", Sessions::Outcome::Refused},
    };
    for (size_t i = 0; i < std::size(tries); ++i) {
        now += tries[i].after;
        EXPECT_EQ(sessions.signIn("demo", tries[i].password).outcome, tries[i].outcome) << "try " << i;
    }
    EXPECT_EQ(sessions.signIn("admin", "abcd-efgh-ijkm-npqr").outcome, Sessions::Outcome::Refused);
    EXPECT_TRUE(sessions.valid(first.id)) << "no failure ends a session";
    Sessions without("demo", "", [&] { return now; });
    EXPECT_EQ(without.signIn("demo", "").outcome, Sessions::Outcome::Refused) << "no password, no sign-in";
}

// The installation's password: made once, kept in the data folder for the
// user alone, and unknown to another user.
TEST_F(PortalBoundsTest, ThePasswordIsTheInstallationsOwnAndTheUsersAlone) {
    const fs::path data = folder() / "portal";
    const fs::path file = data / vlk::localportal::kPasswordFile;
    std::ifstream in(file);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, portal().password());
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(data.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(vlk::localportal::installationPassword(data), kept) << "the same at every start";
    EXPECT_NE(vlk::localportal::installationPassword(folder() / "another"), kept) << "another installation, another";
    const std::string page = request("/Wayglass/").body;
    EXPECT_EQ(page.find(kept), std::string::npos);
    EXPECT_EQ(page.find("value=\"demo\"></label>"), std::string::npos) << "no password filled in";

    vlk::testsupport::ThrowAwayUsers users;
    if (const std::string why = users.make("vlkpw", 1); !why.empty()) {
        users.removeAll();
        GTEST_SKIP() << why;
    }
    const std::string command = "setpriv --reuid=" + std::to_string(users[0].uid) + " --regid=" +
                                std::to_string(users[0].gid) + " --init-groups cat '" + file.string() +
                                "' >/dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0) << "another user reads the password";
    users.removeAll();
}

// The run command uses a running demo portal again only when it presents
// the demo's own certificate.
class DemoPortalRunningTest : public PortalProgramTest {};

TEST_F(DemoPortalRunningTest, OnlyTheDemosOwnPortalIsTakenForIt) {
    const fs::path demo = folder() / "demo";
    auto program = startDemo(demo);
    const std::string address = listeningAt(program);
    ASSERT_FALSE(address.empty()) << program.output();
    const auto running = [&](std::string* said = nullptr) {
        auto check = start({"--running", demo.string()}, folder() / "user-settings");
        EXPECT_TRUE(check.endsWithin(20000));
        if (said) *said = check.output();
        return WIFEXITED(check.status()) ? WEXITSTATUS(check.status()) : -1;
    };
    std::string said;
    EXPECT_EQ(running(&said), 0);
    EXPECT_EQ(said, address + "\n");

    // Other listeners named in the demo's settings, as if they had taken
    // its port: a portal of another certificate, plain HTTP, and one that
    // takes the connection and says nothing.
    const auto other = vlk::localportal::portalIdentity(folder() / "other-identity");
    const auto answer = [](const vlk::portalserver::Request&) { return vlk::portalserver::Answer{.body = "OK"}; };
    vlk::portalserver::HttpServer foreign(answer, other.pem);
    vlk::portalserver::HttpServer plain(answer);
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&at), &size), 0);
    struct Case {
        const char* name;
        uint16_t port;
    } const cases[] = {{"another certificate", foreign.port()}, {"plain HTTP", plain.port()},
                       {"a listener that says nothing", ntohs(at.sin_port)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(demo / "settings", u"MainURL",
              platform::fromUtf8("https://127.0.0.1:" + std::to_string(c.port) + "/Wayglass/"));
        EXPECT_EQ(running(&said), 1);
        EXPECT_EQ(said, "");
    }
    ::close(silent);
    program.signal(SIGTERM);
    ASSERT_TRUE(program.endsWithin(10000));
    write(demo / "settings", u"MainURL", platform::fromUtf8(address));
    EXPECT_EQ(running(), 1) << "a portal that ended";
}

}  // namespace
}  // namespace localportaltest
