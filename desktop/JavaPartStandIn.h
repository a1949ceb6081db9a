#pragma once
// The desktop's stand-in for the app's Java part: the port the bridge's outgoing messages go
// to when there is no JVM. For now it only logs what it receives.

#include "bridge/NativeBridge.h"

namespace desktop {

class JavaPartStandIn final : public bridge::BridgePort {
public:
    void deliver(const std::string& json) override;
};

} // namespace desktop
