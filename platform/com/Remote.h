#pragma once
// Objects of another process: the classes of a type library that a running
// program serves (vlkWayglass, held by JUX) are created over that program's
// per-user channel (platform/ipc) when no class of this process answers.
//
// Client: CreateObject connects to the program's channel; when nothing
// listens it starts the program with "-embedding" (bin/<program> beside the
// library folder, or the folder VLK_PROGRAM_DIR names) and waits up to 10 s
// for the channel, else it raises 429. The answer is a stand-in called by
// name (invoke); TypeName answers the remote class name; its last reference
// releases the remote object. A process has one connection per program and
// its calls are made one at a time. Values travel as RemoteFrames.h says;
// errors are raised at the caller unchanged; a lost connection raises 462.
//
// Server: the program answers create only for classes registered in its own
// process as creatable under an out-of-process type library; objects belong
// to their connection and are released when it closes. Calls run on the
// receiving (user-interface) thread with the call origin OtherProcess.
#include "platform/base/Api.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/com/Object.h"

PLATFORM_API_BEGIN

namespace platform::com::remote {

// 462 "The remote server machine does not exist or is unavailable".
inline constexpr Long kServerUnavailable = 462;
// How long a started program may take to listen.
inline constexpr uint32_t kChannelLimitMs = 10000;

// A new object of that class in the program that serves the type library
// (component is the program's name). Raises 429 when it cannot be created.
ObjectRef createRemoteObject(TextView progId, TextView component);

// The program file that serves a component: VLK_PROGRAM_DIR/<component>,
// else bin/<component> beside the folder of the platform library.
std::filesystem::path programFile(TextView component);

// A new object of a class registered in this process under an out-of-process
// type library (Creatable or Application); never loads a library and never
// asks another process. Raises 429 otherwise.
ObjectRef createRegisteredObject(TextView progId);

// True for the frame kinds of calls between processes.
bool isRemoteKind(uint32_t kind);
// Answers one frame of a connection (on the receiving thread).
std::string serveFrame(uint32_t kind, std::string_view body, uint64_t connection);
// Releases every object of a closed connection.
void connectionClosed(uint64_t connection);
// Objects this process serves to other processes.
size_t servedObjectCount();

#ifdef VLK_TESTING
namespace testing {
// The wait for a started program's channel (0: kChannelLimitMs).
void setChannelLimitMs(uint32_t ms);
// Closes this process's connections, as its end would; stand-ins made
// before raise 462 afterwards.
void disconnect();
}  // namespace testing
#endif  // VLK_TESTING

}  // namespace platform::com::remote

PLATFORM_API_END
