#pragma once
// The library module: the state every class of the label editor library
// shares, once per process (the host reference kept by the first setup, the
// count of factory objects, the generic library's service objects the
// factories create, the logout time), and the module procedures around it.
#include <functional>
#include <map>
#include <memory>

#include "platform/base/values/Values.h"
#include "vlkGen/PlugIn.h"

namespace vlk {
class vlkRegistry;
}

namespace vlkGen {
class kefCreator;
class kefCrypt;
class IkefFiles;
class kefGeneric;
class kefGlobal;
class kefUserInteraction;
class kefWindow;
class zofStruc;
}  // namespace vlkGen

namespace vlkCellEd {

using platform::Date;
using platform::Long;
using platform::Text;

class HostedPlugIn;

struct CellEdLibrary {
    // The receiver of the first setup, for code that has no plug-in of its
    // own to ask (HostFor); never replaced while it lives.
    std::weak_ptr<vlkGen::kefPlugInRec> host;
    Long factoryCount = 0;
    // The receiver of the setup that is adding its plug-in right now: the
    // plug-in's initialisation asks it before the setup hands it over.
    std::weak_ptr<vlkGen::kefPlugInRec> settingUp;

    // Made by the first factory object that misses them, released by the last.
    std::shared_ptr<vlkGen::zofStruc> Struc;
    std::shared_ptr<vlkGen::kefGeneric> Generic;
    // The local file service or, with "ServerSideFileSystem", the data
    // library's server-side one.
    std::shared_ptr<vlkGen::IkefFiles> Files;
    std::shared_ptr<vlkGen::kefUserInteraction> UserInteraction;
    std::shared_ptr<vlkGen::kefWindow> Window;
    std::shared_ptr<vlkGen::kefCrypt> Crypt;

    // The login the host's AskForLogIn gave last; the editor and the cell
    // dialog ask the server with it.
    Text login;

    // The host's answer to AskForProfile at each setup; nothing reads it.
    Text profile;
    // When the host last reported a logout; the zero date before that.
    Date logoutTime;

    // The editor's switches the page models read (AllToPrintList,
    // PriceCellFlag).
    bool allToPrintList = false;
    bool priceCell = false;

    // Rich text drawn straight into the target instead of through a
    // metafile; the editor's start sets it from its setting.
    bool useTXPrinting = false;

    // The outside classes a host registers, by interface identifier in upper
    // case (vlkCellEd/OutsideClasses.h).
    std::map<Text, std::function<platform::ObjectRef()>> outsideClasses;
};

CellEdLibrary& library();

// What every road of this library needs before it reads a server's table
// answer or writes a record: this library's own field and record separators
// (each library keeps its own; the data library's start sets only its own).
// The plug-in factory, the editor control's start and a label document of
// its own call it; calling it again changes nothing.
void StartLibrary();

// Feature lines dragged from the product search's feature grid travel as a
// plain text: this prefix, then a Base64 crypt block (compression method 4).
// Both ends use one key selector. The empty name selects the crypt block's
// default key schedule, whose key is the "CryptKeyDefault" setting, so no
// key of the editor's own is built in.
inline constexpr char16_t DragPayloadPrefix[] = u"@@c@@";
inline constexpr char16_t DragPayloadKeyName[] = u"";

// The control arrays of the pictogram panel: a picture box and a check
// box per pictogram.
inline constexpr char16_t PictogramPictureBoxes[] = u"picPicture";
inline constexpr char16_t PictogramCheckBoxes[] = u"chkPicture";

// The settings key of the editor's own values.
inline constexpr char16_t CellEdKey[] = u".\\vlkCellEd";

// The host a plug-in talks to: the receiver of its own setup (Nothing once
// that host has gone); for a plug-in a setup is still creating, that
// setup's receiver; for code without a plug-in (null) and plug-ins no setup
// has reached, the first setup's receiver while it lives.
std::shared_ptr<vlkGen::kefPlugInRec> HostFor(const HostedPlugIn* plugIn);

// The generic library's global objects, which this library never creates.
std::shared_ptr<vlkGen::kefCreator> GenCreator();
std::shared_ptr<vlkGen::kefGlobal> GenGlobal();
// The generic library's settings accessor (kefGlobal.Registry); "[_Std]" is
// the label product's settings key.
std::shared_ptr<vlk::vlkRegistry> GenRegistry();

// "major.minor.revision" of the library, from the platform's table of
// component versions.
Text LibraryVersionText();

// The editor's LoggedOut: the host has reported that the server session ended.
void NoteLoggedOut();
// True until five second boundaries have passed since the last logout;
// false before any.
bool LogoutMode();

}  // namespace vlkCellEd
