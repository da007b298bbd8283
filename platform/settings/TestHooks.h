#pragma once
// Switches of the settings store for tests: they simulate what file modes
// cannot (CI runs as root) and let a test move the store between folders.
#include "platform/base/Api.h"

#include "platform/settings/Registry.h"

PLATFORM_API_BEGIN

#ifdef VLK_TESTING
namespace platform::settings::testhooks {

// Closes both databases and forgets every open key handle; the next call
// opens the databases again from the current environment (VLK_SETTINGS_ROOT).
void reopen();

// Overrides the machine write right: 1 grants, 0 refuses, -1 returns to the
// rule of the environment (see docs/platform.md).
void setMachineWriteRight(int granted);

// Makes a key and its subtree refuse reads and/or writes with 5.
enum class Refuse { None = 0, Read = 1, Write = 2, ReadWrite = 3 };
void setRefusal(HKEY root, TextView path, Refuse what);
void clearRefusals();

// Called inside every write transaction just before it commits; a test
// stops or kills the process there to check that the write stays whole, or
// throws to make that write fail (it is rolled back; std::bad_alloc is
// answered as error 14, as a store out of memory).
using WriteHook = void (*)();
void setWriteHook(WriteHook hook);

}  // namespace platform::settings::testhooks
#endif  // VLK_TESTING

PLATFORM_API_END
