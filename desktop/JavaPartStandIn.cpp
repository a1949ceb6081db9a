#include "JavaPartStandIn.h"

#include "engine/Log.h"

namespace desktop {

void JavaPartStandIn::deliver(const std::string& json) {
    engine::log("java part stand-in: received " + json);
}

} // namespace desktop
