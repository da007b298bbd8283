#pragma once
// A plug-in of this library that talks to the host that set it up: the
// factory hands each plug-in it creates the receiver of that setup, so that
// a second host's editor never reaches the first host. The host is held
// weakly: a host that has let go is never called.
#include <memory>

#include "vlkGen/PlugIn.h"

namespace vlkCellEd {

class HostedPlugIn {
public:
    virtual ~HostedPlugIn() = default;

    void setHost(const std::shared_ptr<vlkGen::kefPlugInRec>& host) {
        host_ = host;
        hostGiven_ = true;
    }
    bool hostGiven() const { return hostGiven_; }
    // The host of the setup while it lives; Nothing otherwise.
    std::shared_ptr<vlkGen::kefPlugInRec> ownHost() const { return host_.lock(); }

private:
    std::weak_ptr<vlkGen::kefPlugInRec> host_;
    bool hostGiven_ = false;
};

}  // namespace vlkCellEd
