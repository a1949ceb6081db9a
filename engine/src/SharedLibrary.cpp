// SPDX-License-Identifier: MIT
#include "engine/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        dlerror();
        // RTLD_NOW: a library whose own dependencies lack a function fails to open here,
        // rather than stopping the program at that function's first call, mid-frame.
        handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle_) {
            name_ = name;
            error_.clear();
            return;
        }
        const char* why = dlerror();
        name_ += name_.empty() ? "" : ", ";
        name_ += name;
        error_ += error_.empty() ? "" : "; ";
        error_ += why ? why : std::string(name) + ": cannot be loaded";
    }
    if (error_.empty())
        error_ = "no library name given";
}

void* SharedLibrary::address(const char* symbol) {
    if (!handle_)
        return nullptr;
    dlerror();
    void* found = dlsym(handle_, symbol);
    if (!found)
        error_ = name_ + " has no function " + symbol;
    return found;
}

} // namespace engine
