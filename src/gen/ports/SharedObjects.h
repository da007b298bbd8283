#pragma once
// The shared objects of the library's public classes, once per thread: the
// library's start at its top makes them and its end releases them, and
// every family reaches them here rather than in the core.
#include <memory>

namespace vlkR0000 {
class kefResource;
}

namespace vlkGen {

class kefRegistry;
class kefDebug;
class kefESC;
class kefFiles;
class kefGeneric;
class kefWindow;
class kefSystem;
class zofStruc;
class kefCrypt;
class kefUserInteraction;
class kefControl;
class kefCreator;
class kefGlobal;

struct SharedObjects {
    // In the order of their creation.
    std::shared_ptr<kefRegistry> Registry;
    std::shared_ptr<kefDebug> Debug;
    std::shared_ptr<kefESC> ESC;
    std::shared_ptr<kefFiles> Files;
    std::shared_ptr<kefGeneric> Generic;
    std::shared_ptr<kefWindow> Window;
    std::shared_ptr<kefSystem> System;
    std::shared_ptr<zofStruc> Struc;
    std::shared_ptr<kefCrypt> Crypt;
    std::shared_ptr<kefUserInteraction> UserInteraction;
    std::shared_ptr<kefControl> Control;
    std::shared_ptr<kefCreator> Creator;
    std::shared_ptr<kefGlobal> Global;
    // The resource library's coder, to which kefCrypt and the image lists
    // pass their Base64 work; made on first use.
    std::shared_ptr<vlkR0000::kefResource> resource;
};

// This thread's shared objects.
SharedObjects& shared();

// The shared object of the class, or a fresh one while the library has none
// (before its start or after its end).
std::shared_ptr<kefFiles> FilesOrNew();
std::shared_ptr<kefRegistry> RegistryOrNew();
std::shared_ptr<kefGeneric> GenericOrNew();
std::shared_ptr<kefWindow> WindowOrNew();
std::shared_ptr<kefSystem> SystemOrNew();
std::shared_ptr<kefUserInteraction> UserInteractionOrNew();

// The resource library's coder, made on first use.
vlkR0000::kefResource& ResourceCoder();

}  // namespace vlkGen
