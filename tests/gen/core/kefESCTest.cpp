// The LAN message records: the fields and their order, the numbering of
// confirmed messages, discovery, and what DataArrival raises and answers.
#include <gtest/gtest.h>

#include <vector>

#include "GenCoreFixture.h"
#include "src/gen/struc/StrucText.h"
#include "vlkGen/kefESC.h"

namespace gentest {
namespace {

using platform::Text;
using vlkGen::kefESC;

struct Sent {
    Text address;
    Text record;
    Text field(const Text& name) const { return vlkGen::detail::ReadField({}, record, name); }
};

// Every event as one line: its name and arguments joined by "|".
struct EventLog : vlkGen::__kefESC {
    std::vector<Text> lines;
    void add(const Text& line) { lines.push_back(line); }
    void ClientEnumeration(const Text& n, const Text& id) override { add(u"ClientEnumeration|" + n + u"|" + id); }
    void ServerWantsIdentification(const Text& s) override { add(u"ServerWantsIdentification|" + s); }
    void InformationToProceed(const Text& s, const Text& t, const Text& p, const Text& id) override {
        add(u"InformationToProceed|" + s + u"|" + t + u"|" + p + u"|" + id);
    }
    void UnknownRequest(const Text& r) override { add(u"UnknownRequest|" + r); }
    void ErrorMessageFromClient(const Text& s, const Text& e) override { add(u"ErrorMessageFromClient|" + s + u"|" + e); }
    void PopUpMessage(const Text& s, const Text& m) override { add(u"PopUpMessage|" + s + u"|" + m); }
    void RecieversConfirmation(const Text& s, const Text& id) override {
        add(u"RecieversConfirmation|" + s + u"|" + id);
    }
    void ConfirmationNeededFor(const Text& s, const Text& id, const Text& m) override {
        add(u"ConfirmationNeededFor|" + s + u"|" + id + u"|" + m);
    }
};

class LanRecords : public GenCoreTest {
protected:
    void SetUp() override {
        GenCoreTest::SetUp();
        esc_.SetRecordSink([this](const Text& address, const Text& record) { sent_.push_back({address, record}); });
        esc_.events().connect(log_);
    }

    // A record as another station's transport hands it over.
    static Text received(const Text& type, const Text& parameter, const Text& backID, const Text& confirm,
                         const Text& version = u"0.1") {
        Text record;
        const vlkGen::detail::CodecSettings codec;
        vlkGen::detail::WriteField(codec, record, u"version", version);
        vlkGen::detail::WriteField(codec, record, u"confirm", confirm);
        vlkGen::detail::WriteField(codec, record, u"backid", backID);
        vlkGen::detail::WriteField(codec, record, u"type", type);
        vlkGen::detail::WriteField(codec, record, u"sender", u"station7");
        vlkGen::detail::WriteField(codec, record, u"parameter", parameter);
        return record;
    }

    kefESC esc_;
    std::vector<Sent> sent_;
    std::shared_ptr<EventLog> log_ = std::make_shared<EventLog>();
};

TEST_F(LanRecords, FieldsInOrderAndConfirmedMessagesNumbered) {
    Text backID = u"abc";
    esc_.SendGenericInformation(u"10.0.0.5", u"message", u"hi <there>", backID, true);
    EXPECT_EQ(backID, u"000000000001abc");
    ASSERT_EQ(sent_.size(), 1u);
    const Sent& s = sent_[0];
    EXPECT_EQ(s.address, u"10.0.0.5");
    const Text names[] = {u"version", u"address", u"confirm", u"backid", u"type", u"parameter"};
    const Text values[] = {u"0.1", u"10.0.0.5", u"True", u"000000000001abc", u"message", u"hi <there>"};
    size_t last = 0;
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(s.field(names[i]), values[i]) << platform::toUtf8(names[i]);
        const size_t at = s.record.find(u"<" + names[i]);
        ASSERT_NE(at, Text::npos) << platform::toUtf8(names[i]);
        if (i > 0) {
            EXPECT_GT(at, last) << platform::toUtf8(names[i]);
        }
        last = at;
    }
    ASSERT_EQ(log_->lines.size(), 1u);
    EXPECT_EQ(log_->lines[0], u"ConfirmationNeededFor|10.0.0.5|000000000001abc|message(hi <there>)");

    Text numbered = u"123456789012x";
    esc_.SendGenericInformation(u"h", u"t", u"p", numbered, true);
    EXPECT_EQ(numbered, u"123456789012x");
    Text next = u"y";
    esc_.SendGenericInformation(u"h", u"t", u"p", next, true);
    EXPECT_EQ(next, u"000000000002y");
    Text unconfirmed = u"z";
    esc_.SendGenericInformation(u"h", u"t", u"p", unconfirmed, false);
    EXPECT_EQ(unconfirmed, u"z");
    EXPECT_EQ(sent_.back().field(u"confirm"), u"False");
}

TEST_F(LanRecords, DiscoveryAndIdentification) {
    esc_.LookUpClients(u"10.0.0.1", false, u"192.168.0");
    ASSERT_EQ(sent_.size(), 254u);
    EXPECT_EQ(sent_.front().address, u"192.168.0.1");
    EXPECT_EQ(sent_.back().address, u"192.168.0.254");
    EXPECT_EQ(sent_.front().field(u"type"), u"PleaseIdentify");
    EXPECT_EQ(sent_.front().field(u"backid"), u"kefESC");
    sent_.clear();
    esc_.LookUpClients(u"10.0.0.1", false);
    EXPECT_EQ(sent_.front().address, u"10.1.1.1");
    sent_.clear();
    esc_.LookUpClients(u"10.0.0.1");
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].address, u"255.255.255.255");
    EXPECT_EQ(sent_[0].field(u"parameter"), u"10.0.0.1");
    sent_.clear();
    esc_.IdentifyToServer(u"srv", u"10.0.0.1");
    EXPECT_EQ(sent_[0].field(u"type"), u"Identification");
    EXPECT_EQ(sent_[0].field(u"backid"), u"1");
    EXPECT_EQ(sent_[0].field(u"confirm"), u"False");
}

TEST_F(LanRecords, PopUpMessagesAndDebugTexts) {
    esc_.SendMessage(u"pc2", u"debugme");
    esc_.SendMessage(u"pc2", u"debug");
    EXPECT_TRUE(sent_.empty());
    EXPECT_TRUE(log_->lines.empty());
    esc_.SendMessage(u"pc2", u"Lunch");
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].field(u"backid"), u"000000000001message");
    EXPECT_EQ(sent_[0].field(u"confirm"), u"True");
}

TEST_F(LanRecords, ArrivingRecordsRaiseEventsAndReceipts) {
    struct Case {
        const char* name;
        Text record;
        Text fromIP;
        Text event;
        Text receiptTo;  // empty: nothing is sent back
    };
    const Case cases[] = {
        {"message with receipt", received(u"message", u"Hello", u"x", u"True"), u"1.2.3.4",
         u"PopUpMessage|station7 (host9/1.2.3.4)|Hello", u"1.2.3.4"},
        {"receipt to the name without an address", received(u"Message", u"Hi", u"x", u"true"), u"",
         u"PopUpMessage|station7 (host9/)|Hi", u"host9"},
        {"a receipt is never confirmed", received(u"recieved", u"", u"0042", u"True"), u"1.2.3.4",
         u"RecieversConfirmation|host9|0042", u""},
        {"identification", received(u"Identification", u"pc1", u"1", u"False"), u"1.2.3.4",
         u"ClientEnumeration|station7|1", u""},
        {"info", received(u"info", u"ram 5", u"b", u"False"), u"1.2.3.4",
         u"InformationToProceed|station7|info|ram 5|b", u""},
        {"error message", received(u"errormessage", u"disk", u"b", u"False"), u"1.2.3.4",
         u"ErrorMessageFromClient|station7|disk", u""},
    };
    for (const Case& c : cases) {
        sent_.clear();
        log_->lines.clear();
        esc_.DataArrival(c.record, u"host9", c.fromIP);
        ASSERT_EQ(log_->lines.size(), 1u) << c.name;
        EXPECT_EQ(log_->lines[0], c.event) << c.name;
        if (c.receiptTo.empty()) {
            EXPECT_TRUE(sent_.empty()) << c.name;
        } else {
            ASSERT_EQ(sent_.size(), 1u) << c.name;
            EXPECT_EQ(sent_[0].address, c.receiptTo) << c.name;
            EXPECT_EQ(sent_[0].field(u"type"), u"recieved") << c.name;
            EXPECT_EQ(sent_[0].field(u"backid"), u"x") << c.name;
            EXPECT_EQ(sent_[0].field(u"confirm"), u"False") << c.name;
        }
    }
}

TEST_F(LanRecords, DroppedAndUnknownRecords) {
    esc_.DataArrival(received(u"", u"p", u"b", u"True"), u"h", u"1.1.1.1");
    esc_.DataArrival(received(u"message", u"p", u"b", u"True", u"0.05"), u"h", u"1.1.1.1");
    esc_.DataArrival(Text(u"no record at all"), u"h", u"1.1.1.1");
    EXPECT_TRUE(sent_.empty());
    EXPECT_TRUE(log_->lines.empty());

    // Cut at the first NUL: what follows is not read.
    Text cut = received(u"message", u"p", u"b", u"False");
    cut.insert(0, 1, u'\0');
    esc_.DataArrival(cut, u"h", u"1.1.1.1");
    EXPECT_TRUE(log_->lines.empty());

    const Text odd = received(u"dance", u"p", u"b", u"False");
    esc_.DataArrival(odd, u"h", u"1.1.1.1");
    ASSERT_EQ(log_->lines.size(), 1u);
    EXPECT_EQ(log_->lines[0], u"UnknownRequest|unknown request \r\nfrom : \r\n  Host : h  IP   : 1.1.1.1Request : " + odd);
}

TEST_F(LanRecords, InformationRequestsAnswerKnownWordsOnly) {
    esc_.DataArrival(received(u"send", u"ram foo hd", u"q1", u"False"), u"h", u"1.1.1.1");
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0].address, u"station7");
    EXPECT_EQ(sent_[0].field(u"type"), u"info");
    EXPECT_EQ(sent_[0].field(u"backid"), u"q1");
    EXPECT_EQ(sent_[0].field(u"parameter").substr(0, 4), u"ram ");
    EXPECT_EQ(sent_[1].field(u"parameter").substr(0, 3), u"hd ");
    sent_.clear();
    esc_.DataArrival(received(u"send", u"VerEsc", u"q2", u"False"), u"h", u"1.1.1.1");
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].field(u"parameter"), u"veresc 0001.0000.0002.0000");

    sent_.clear();
    esc_.DataArrival(received(u"PleaseIdentify", u"", u"kefESC", u"False"), u"h", u"1.1.1.1");
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].address, u"station7");
    EXPECT_EQ(sent_[0].field(u"type"), u"Identification");
    EXPECT_FALSE(sent_[0].field(u"parameter").empty());
    EXPECT_EQ(log_->lines.back(), u"ServerWantsIdentification|station7");
}

TEST_F(LanRecords, InitCountsOnceAndMailSendsNothing) {
    esc_.Ready(false);
    esc_.INIT();
    EXPECT_TRUE(esc_.Ready());
    esc_.Ready(false);
    esc_.INIT();
    EXPECT_FALSE(esc_.Ready());
    EXPECT_TRUE(esc_.SendEMail(u"a", u"b", u"c", u"d").isEmpty());
    EXPECT_TRUE(sent_.empty());
}

}  // namespace
}  // namespace gentest
