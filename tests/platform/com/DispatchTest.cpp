#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "platform/com/Dispatch.h"

namespace {

using namespace platform;
using namespace platform::com;

// A class with one member of each shape a late-bound caller meets.
class Account : public Object {
public:
    Long balance = 0;
    Text owner = u"nobody";
    ObjectRef partner;

    Long Deposit(Long amount, Long times) {
        balance += amount * times;
        return balance;
    }

    const DispatchTable* dispatchTable() const noexcept override {
        static const DispatchTable table = dispatchTableOf<Account>(u"Account", {
            {u"Deposit", VbMethod, [](Account& a, Args x) { return a.Deposit(x[0].toLong(), x[1].toLong()); }, 1, {Long(1)}},
            // By reference: multiplies its first argument and answers nothing.
            {u"Scale", VbMethod, [](Account&, Args x) { x[0] = Long(x[0].toLong() * x[1].toLong()); }, 1, {Long(2)}},
            {u"Swap", VbMethod, [](Account&, Args x) { std::swap(x[0], x[1]); }, 2},
            // An optional argument without a default reaches the member as missing.
            {u"HasNote", VbMethod, [](Account&, Args x) { return !x[0].isMissing(); }, 0, {Variant::missing()}},
            {u"Balance", VbGet, [](Account& a) { return a.balance; }},
            {u"Owner", VbGet, [](Account& a) { return a.owner; }},
            {u"Owner", VbLet, [](Account& a, Args x) { a.owner = x[0].toText(); }, 1},
            {u"Partner", VbGet, [](Account& a) { return a.partner; }},
            {u"Partner", VbSet, [](Account& a, Args x) { a.partner = x[0].toObject(); }, 1},
            {u"Close", VbMethod, [](Account&) { raise(err::InvalidProcedureCall, u"Account"); }},
            // Bodies that fail the C++ way, as library code inside a member can.
            {u"Grow", VbMethod, [](Account&) { throw std::bad_alloc(); }},
            {u"Parse", VbMethod, [](Account&, Args) { throw std::out_of_range("no such position"); }, 0, {Variant::missing()}},
        });
        return &table;
    }
};

class Plain : public Object {};

class DispatchTest : public ::testing::Test {
protected:
    std::shared_ptr<Account> account = std::make_shared<Account>();
    ObjectRef object = account;
};

TEST_F(DispatchTest, ByReferenceArgumentsChangedByTheCalleeReachTheCaller) {
    std::vector<Variant> args{Variant(Long(21)), Variant(Long(3))};
    Variant result = invoke(object, u"Scale", VbMethod, args);
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(args[0].toLong(), 63);
    EXPECT_EQ(args[1].toLong(), 3);

    std::vector<Variant> pair{Variant(u"left"), Variant(Long(7))};
    invoke(object, u"Swap", VbMethod, pair);
    EXPECT_EQ(pair[0].toLong(), 7);
    EXPECT_EQ(pair[1].toText(), u"left");
}

TEST_F(DispatchTest, ByReferenceArgumentsReachTheCallerWhenDefaultsAreFilledIn) {
    // With the factor left out the call goes through a filled copy of the
    // arguments; the change must still arrive, and the gap stays a gap.
    std::vector<Variant> one{Variant(Long(21))};
    invoke(object, u"Scale", VbMethod, one);
    EXPECT_EQ(one[0].toLong(), 42);
    std::vector<Variant> gap{Variant(Long(4)), Variant::missing()};
    invoke(object, u"Scale", VbMethod, gap);
    EXPECT_EQ(gap[0].toLong(), 8);
    EXPECT_TRUE(gap[1].isMissing());
}

TEST_F(DispatchTest, NamesMatchWithoutRegardToCase) {
    for (TextView name : {u"Deposit", u"deposit", u"DEPOSIT", u"dEpOsIt"}) {
        invoke(object, name, VbMethod, {Variant(Long(1))});
    }
    EXPECT_EQ(account->balance, 4);
}

TEST_F(DispatchTest, OptionalArgumentsTakeTheirDefaults) {
    struct Case {
        std::vector<Variant> args;
        Long balanceAfter;
    };
    Case cases[] = {
        /*0 default times 1*/ {{Variant(Long(10))}, 10},
        /*1 both given     */ {{Variant(Long(10)), Variant(Long(3))}, 40},
        /*2 explicit missing*/ {{Variant(Long(1)), Variant::missing()}, 41},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(invoke(object, u"Deposit", VbMethod, cases[i].args).toLong(), cases[i].balanceAfter) << "case " << i;
    }
    EXPECT_FALSE(invoke(object, u"HasNote", VbMethod).toBool());
    EXPECT_TRUE(invoke(object, u"HasNote", VbMethod, {Variant(u"x")}).toBool());
}

TEST_F(DispatchTest, PropertiesGetLetAndSet) {
    invoke(object, u"Owner", VbLet, {Variant(u"Ada")});
    EXPECT_EQ(invoke(object, u"owner", VbGet).toText(), u"Ada");

    auto other = std::make_shared<Account>();
    invoke(object, u"Partner", VbSet, {Variant(ObjectRef(other))});
    EXPECT_EQ(account->partner, other);
    EXPECT_EQ(invoke(object, u"Partner", VbGet).toObject(), other);

    // A property read with method syntax and a method called as a property
    // are the same call to a late-bound caller.
    EXPECT_EQ(invoke(object, u"Owner", VbMethod).toText(), u"Ada");
    EXPECT_EQ(invoke(object, u"Deposit", VbGet, {Variant(Long(2))}).toLong(), 2);
}

TEST_F(DispatchTest, CallErrors) {
    struct Case {
        const char16_t* name;
        CallType kind;
        std::vector<Variant> args;
        Long error;
    };
    Case cases[] = {
        /*0 no such member      */ {u"Withdraw", VbMethod, {}, 438},
        /*1 read-only property  */ {u"Balance", VbLet, {Variant(Long(1))}, 438},
        /*2 let where only set  */ {u"Partner", VbLet, {Variant(Long(1))}, 438},
        /*3 too many arguments  */ {u"Deposit", VbMethod, {Variant(Long(1)), Variant(Long(1)), Variant(Long(1))}, 450},
        /*4 required left out   */ {u"Deposit", VbMethod, {}, 449},
        /*5 required as missing */ {u"Swap", VbMethod, {Variant::missing(), Variant(Long(1))}, 449},
        /*6 second one missing  */ {u"Swap", VbMethod, {Variant(Long(1)), Variant::missing()}, 449},
        /*7 member's own error  */ {u"Close", VbMethod, {}, 5},
        /*8 out of memory       */ {u"Grow", VbMethod, {}, 7},
        /*9 any other exception */ {u"Parse", VbMethod, {}, 51},
        /*10 the same, filled in */ {u"Parse", VbMethod, {Variant::missing()}, 51},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Case& c = cases[i];
        try {
            invoke(object, c.name, c.kind, c.args);
            ADD_FAILURE() << "case " << i << ": no error raised";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.error) << "case " << i;
        }
        // A refused call leaves the caller's arguments alone.
        if (!c.args.empty() && !c.args[0].isMissing()) {
            EXPECT_EQ(c.args[0].toLong(), 1) << "case " << i;
        }
    }
    EXPECT_EQ(account->balance, 0);
}

TEST_F(DispatchTest, MissingMemberIsCatchableWithTheClassicText) {
    bool caught = false;
    try {
        invoke(object, u"NoSuchThing", VbMethod);
    } catch (const Error& e) {
        caught = true;
        EXPECT_EQ(e.number(), 438);
        EXPECT_EQ(e.description(), u"Object doesn't support this property or method");
    }
    EXPECT_TRUE(caught);
    // The object is untouched and goes on answering.
    EXPECT_EQ(invoke(object, u"Balance", VbGet).toLong(), 0);
}

TEST(DispatchObjectsTest, ObjectsWithoutATableAndNothing) {
    try {
        invoke(std::make_shared<Plain>(), u"Anything", VbGet);
        ADD_FAILURE() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 438);
    }
    try {
        invoke(ObjectRef{}, u"Anything", VbGet);
        ADD_FAILURE() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 91);
    }
}

struct Twice : Object {};

TEST(DispatchTableTest, AMemberListedTwiceIsRefused) {
    auto build = [] {
        return dispatchTableOf<Twice>(u"Twice", {
            {u"Value", VbGet, [](Twice&) { return Long(1); }},
            {u"VALUE", VbGet, [](Twice&) { return Long(2); }},
        });
    };
    EXPECT_THROW(build(), Error);
}

}  // namespace
