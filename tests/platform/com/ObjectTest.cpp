#include <gtest/gtest.h>

#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"

namespace {

using namespace platform;
using namespace platform::com;

class IShape {
public:
    virtual ~IShape() = default;
    virtual Long Corners() const = 0;
};

class INamed {
public:
    virtual ~INamed() = default;
    virtual Text Name() const = 0;
};

class IColoured {
public:
    virtual ~IColoured() = default;
    virtual Long Colour() const = 0;
};

class Square : public Object, public IShape, public INamed {
public:
    Long Corners() const override { return 4; }
    Text Name() const override { return u"Square"; }
};

TEST(ObjectTest, QueryInterfaceFindsEveryImplementedInterface) {
    ObjectRef object = std::make_shared<Square>();
    auto shape = queryInterface<IShape>(object);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->Corners(), 4);
    // From one interface straight to another, and back to the object.
    auto named = queryInterface<INamed>(shape);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->Name(), u"Square");
    EXPECT_EQ(queryInterface<Object>(named).get(), object.get());
}

TEST(ObjectTest, QueryForAnInterfaceNotImplementedRaises13) {
    ObjectRef object = std::make_shared<Square>();
    try {
        queryInterface<IColoured>(object);
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 13);
        EXPECT_EQ(e.description(), u"Type mismatch");
    }
}

TEST(ObjectTest, NothingQueriesToNothing) {
    ObjectRef nothing;
    EXPECT_FALSE(queryInterface<IColoured>(nothing));
}

TEST(ObjectTest, SameObjectWhateverTheInterface) {
    ObjectRef a = std::make_shared<Square>();
    ObjectRef b = std::make_shared<Square>();
    EXPECT_TRUE(sameObject(queryInterface<IShape>(a), queryInterface<INamed>(a)));
    EXPECT_FALSE(sameObject(a, b));
    EXPECT_FALSE(sameObject(a, ObjectRef{}));
    EXPECT_TRUE(sameObject(ObjectRef{}, std::shared_ptr<IShape>{}));
}

TEST(ObjectTest, WeakReferenceToAReleasedObjectReadsAsNothing) {
    ObjectRef object = std::make_shared<Square>();
    WeakRef weak = object;
    std::weak_ptr<IShape> weakShape = queryInterface<IShape>(object);
    EXPECT_EQ(weak.lock(), object);
    object.reset();
    EXPECT_EQ(weak.lock(), nullptr);
    EXPECT_EQ(weakShape.lock(), nullptr);
}

class Named : public Object {
public:
    const DispatchTable* dispatchTable() const noexcept override {
        static const DispatchTable table = dispatchTableOf<Named>(u"clsNamed", {});
        return &table;
    }
};

TEST(ObjectTest, TypeNameIsTheClassNameOfTheMemberTable) {
    EXPECT_EQ(Named().typeName(), u"clsNamed");
    EXPECT_EQ(Square().typeName(), u"Object");
    // TypeName of a Variant holding the object answers the same, as the
    // classic TypeName of an object variable does.
    EXPECT_EQ(TypeName(Variant(ObjectRef(std::make_shared<Named>()))), u"clsNamed");
    EXPECT_EQ(TypeName(Variant(ObjectRef())), u"Nothing");
}

}  // namespace
