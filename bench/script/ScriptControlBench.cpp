// 10,000 small label-script runs: a fresh control with four objects and the
// script editor's price snippet as one expression, and a 20-line Main added
// and run; Lua 5.4 does the same work (a fresh state, four tables of
// functions, the same expression and procedure) in the same run.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>

#include "platform/base/Format.h"
#include "platform/com/Dispatch.h"
#include "platform/script/ScriptControl.h"

namespace {

using namespace platform;
using com::Args;

// The members of the four objects the snippet and Main touch.
class BenchObject : public com::Object {
public:
    Variant values[4];
    const com::DispatchTable* dispatchTable() const noexcept override {
        static const com::DispatchTable table = com::dispatchTableOf<BenchObject>(
            u"BenchObject",
            {
                {u"Price", com::VbGet, [](BenchObject&) { return Currency::fromRaw(129900); }},
                {u"Caption", com::VbGet, [](BenchObject&) { return Text(u"Apfel Elstar"); }},
                {u"Format", com::VbMethod, [](BenchObject&, Args a) { return Format(a[0], a[1].toText()); }, 2},
                {u"Value", com::VbGet, [](BenchObject& o, Args a) { return o.values[a[0].toLong() & 3]; }, 1},
                {u"Value", com::VbLet, [](BenchObject& o, Args a) { o.values[a[0].toLong() & 3] = a[1]; }, 2},
                {u"Left", com::VbGet, [](BenchObject&) { return Long(120); }},
            });
        return &table;
    }
};

const char16_t kSnippet[] = u"\"Inkl. 16% MwSt. (\" & VBA.Format(Product.Price * 0.16, \"0.00\") & \")\"";

const char16_t kMain[] =
    u"Sub Main()\r\n"
    u"  Dim i, total, parts, text\r\n"
    u"  total = 0\r\n"
    u"  parts = Split(Product.Caption, \" \")\r\n"
    u"  For i = 0 To UBound(parts)\r\n"
    u"    text = text & UCase(Left(parts(i), 1))\r\n"
    u"  Next\r\n"
    u"  For i = 1 To 10\r\n"
    u"    total = total + Product.Price * i\r\n"
    u"  Next\r\n"
    u"  If total > 100 Then\r\n"
    u"    text = text & \">\"\r\n"
    u"  Else\r\n"
    u"    text = text & \"<\"\r\n"
    u"  End If\r\n"
    u"  PageElements.Value(2) = text & VBA.Format(total, \"0.00\")\r\n"
    u"  PageElements.Value(1) = Len(text)\r\n"
    u"  PageElements.Value(0) = CurrCtrl.Left\r\n"
    u"  text = \"\"\r\n"
    u"End Sub\r\n";

void prepare(script::ScriptControl& control, const std::shared_ptr<BenchObject>& object) {
    control.Reset();
    control.AllowUI(true);
    control.Language(u"VBScript");
    control.AddObject(u"PageElements", object, true);
    control.AddObject(u"CurrCtrl", object, true);
    control.AddObject(u"VBA", object, false);
    control.AddObject(u"Product", object, true);
}

void ScriptControlSnippet(benchmark::State& state) {
    script::ScriptControl control;
    auto object = std::make_shared<BenchObject>();
    for (auto _ : state) {
        prepare(control, object);
        benchmark::DoNotOptimize(control.Eval(kSnippet));
    }
}
BENCHMARK(ScriptControlSnippet)->Iterations(10000);

void ScriptControlMain(benchmark::State& state) {
    script::ScriptControl control;
    auto object = std::make_shared<BenchObject>();
    for (auto _ : state) {
        prepare(control, object);
        control.AddCode(kMain);
        control.Run(u"Main");
    }
}
BENCHMARK(ScriptControlMain)->Iterations(10000);

// ---- Lua 5.4: the same objects as tables of C functions.

double luaValues[4];

int luaPrice(lua_State* L) {
    lua_pushnumber(L, 12.99);
    return 1;
}
int luaCaption(lua_State* L) {
    lua_pushstring(L, "Apfel Elstar");
    return 1;
}
int luaFormat(lua_State* L) {
    const double v = luaL_checknumber(L, 1);
    const Text s = Format(Variant(v), u"0.00");
    lua_pushstring(L, toUtf8(s).c_str());
    return 1;
}
int luaSetValue(lua_State* L) {
    luaValues[luaL_checkinteger(L, 1) & 3] = lua_isnumber(L, 2) ? lua_tonumber(L, 2) : 0;
    return 0;
}
int luaLeft(lua_State* L) {
    lua_pushinteger(L, 120);
    return 1;
}

lua_State* luaPrepare() {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    const luaL_Reg product[] = {{"Price", luaPrice}, {"Caption", luaCaption}, {nullptr, nullptr}};
    const luaL_Reg vba[] = {{"Format", luaFormat}, {nullptr, nullptr}};
    const luaL_Reg page[] = {{"SetValue", luaSetValue}, {nullptr, nullptr}};
    const luaL_Reg view[] = {{"Left", luaLeft}, {nullptr, nullptr}};
    luaL_newlib(L, product);
    lua_setglobal(L, "Product");
    luaL_newlib(L, vba);
    lua_setglobal(L, "VBA");
    luaL_newlib(L, page);
    lua_setglobal(L, "PageElements");
    luaL_newlib(L, view);
    lua_setglobal(L, "CurrCtrl");
    return L;
}

const char kLuaSnippet[] = "return 'Inkl. 16% MwSt. (' .. VBA.Format(Product.Price() * 0.16) .. ')'";

const char kLuaMain[] =
    "function Main()\n"
    "  local total, text = 0, ''\n"
    "  local parts = {}\n"
    "  for w in string.gmatch(Product.Caption(), '%S+') do parts[#parts + 1] = w end\n"
    "  for i = 1, #parts do\n"
    "    text = text .. string.upper(string.sub(parts[i], 1, 1))\n"
    "  end\n"
    "  for i = 1, 10 do\n"
    "    total = total + Product.Price() * i\n"
    "  end\n"
    "  if total > 100 then\n"
    "    text = text .. '>'\n"
    "  else\n"
    "    text = text .. '<'\n"
    "  end\n"
    "  PageElements.SetValue(2, text .. VBA.Format(total))\n"
    "  PageElements.SetValue(1, #text)\n"
    "  PageElements.SetValue(0, CurrCtrl.Left())\n"
    "  text = ''\n"
    "end\n";

void LuaSnippet(benchmark::State& state) {
    for (auto _ : state) {
        lua_State* L = luaPrepare();
        if (luaL_loadstring(L, kLuaSnippet) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) state.SkipWithError("lua");
        benchmark::DoNotOptimize(lua_tostring(L, -1));
        lua_close(L);
    }
}
BENCHMARK(LuaSnippet)->Iterations(10000);

void LuaMain(benchmark::State& state) {
    for (auto _ : state) {
        lua_State* L = luaPrepare();
        if (luaL_loadstring(L, kLuaMain) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) state.SkipWithError("lua");
        lua_getglobal(L, "Main");
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) state.SkipWithError("lua main");
        lua_close(L);
    }
}
BENCHMARK(LuaMain)->Iterations(10000);

}  // namespace
