#include "vlkData/kefCreator.h"

#include <charconv>

#include "platform/base/Conversions.h"
#include "platform/base/Error.h"
#include "platform/system/Version.h"
#include "src/common/Operation.h"
#include "src/data/core/kefDataModule.h"
#include "src/common/kefConstEnums.h"
#include "vlkData/vlkJUXServer.h"

namespace vlkData {

using detail::data;
using vlk::common::Operation;

namespace {

}  // namespace

void unfinishedMember(TextView className) {
    platform::raise(platform::err::NotImplemented, Text(className), u"not implemented");
}

kefCreator::kefCreator() {
    detail::StartLibrary();
    Operation op{ReportName, u"Class_Initialize", [this] { events_.raise(&__kefCreator::PleaseTerminate); }};
    op.step([] { vlk::common::initConstVariables(); });
    op.step([&] { server_ = std::make_shared<vlkJUXServer>(); });
}

kefCreator::~kefCreator() = default;

void kefCreator::JUXSessionID(Text& value) { data().sessionID = value; }

Text kefCreator::HTTPAddress() { return data().httpAddress; }
void kefCreator::HTTPAddress(const Text& value) { data().httpAddress = value; }

Text kefCreator::LibVersion() {
    Text version;
    Operation op{ReportName, u"LibVersion", [this] { events_.raise(&__kefCreator::PleaseTerminate); }};
    op.step([&] {
        const auto v = platform::system::componentVersion(u"vlkData").value_or(platform::system::FileVersion{});
        version = platform::CStr(platform::Long(v.major)) + u"." + platform::CStr(platform::Long(v.minor)) + u"." + platform::CStr(platform::Long(v.revision));
    });
    return version;
}

void kefCreator::DataBaseType(dataredir) {}
dataredir kefCreator::DataBaseType() { return dataredirLocalDB; }

ObjectRef kefCreator::GetNewObject(Long& /*pOTA*/) {
    // The query, grid and list objects come with their own classes.
    return {};
}

Variant kefCreator::Instance(Args) { unfinishedMember(ReportName); }
Variant kefCreator::Restart(Args) { unfinishedMember(ReportName); }

void kefCreator::Terminate() {}

const platform::com::DispatchTable* kefCreator::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = kefCreator;
    static const DispatchTable table = dispatchTableOf<C>(ClassName, {
        {u"creator", VbGet, [](C& c) { return c.creator(); }},
        {u"creator", VbLet, [](C& c, Args a) { c.creator(a[0].toText()); }, 1},
        {u"Server", VbGet, [](C& c) { return ObjectRef(c.Server()); }},
        {u"Server", VbSet, [](C& c, Args a) {
             c.Server(queryInterface<vlkJUXServer>(a[0].toObject()));
         }, 1},
        {u"JUXSessionID", VbLet, [](C& c, Args a) {
             Text value = a[0].toText();
             c.JUXSessionID(value);
             a[0] = value;
         }, 1},
        {u"HTTPAddress", VbGet, [](C& c) { return c.HTTPAddress(); }},
        {u"HTTPAddress", VbLet, [](C& c, Args a) { c.HTTPAddress(a[0].toText()); }, 1},
        {u"LibVersion", VbMethod, [](C& c) { return c.LibVersion(); }},
        {u"DataBaseType", VbLet, [](C& c, Args a) { c.DataBaseType(static_cast<dataredir>(a[0].toLong())); }, 1},
        {u"DataBaseType", VbGet, [](C& c) { return Long(c.DataBaseType()); }},
        {u"GetNewObject", VbMethod, [](C& c, Args a) {
             Long kind = a[0].toLong();
             ObjectRef o = c.GetNewObject(kind);
             a[0] = kind;
             return o;
         }, 1},
        {u"Instance", VbMethod, [](C& c, Args a) { return c.Instance(a); }, 0,
         {Variant(Long(0x7FFFFFFF)), Variant(u"registry")}},
        {u"Restart", VbMethod, [](C& c) { return c.Restart(); }},
        {u"Terminate", VbMethod, [](C& c) { c.Terminate(); }},
    });
    return &table;
}

}  // namespace vlkData
