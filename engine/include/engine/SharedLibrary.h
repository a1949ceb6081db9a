// SPDX-License-Identifier: MIT
#pragma once
// A system library opened when it is first needed rather than when the program starts. The
// loader maps everything a program links, and what it links, before main: the sound, text and
// HTTP libraries bring some fifty libraries with them that the first frame never uses.

#include <initializer_list>
#include <string>

namespace engine {

class SharedLibrary {
public:
    // Opens the first of `names` that loads; put the versioned name, the interface the code
    // was written for, first. The library stays loaded for the rest of the process: its
    // threads and callbacks may outlive whoever opened it.
    explicit SharedLibrary(std::initializer_list<const char*> names);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // The name that loaded, else every name tried.
    const std::string& name() const { return name_; }
    // Why the library, or the last function asked for, is missing; empty when nothing is.
    const std::string& error() const { return error_; }

    // Sets `function` to the library's function `symbol`; false, with error() naming both,
    // when the library has none (or did not load).
    template <typename Function> bool bind(Function& function, const char* symbol) {
        function = reinterpret_cast<Function>(address(symbol));
        return function != nullptr;
    }

private:
    void* address(const char* symbol);

    void* handle_ = nullptr;
    std::string name_;
    std::string error_;
};

// The functions of a library opened on first use: `Api` holds them and has
// `bool load(std::string& why)`, which opens its SharedLibrary and binds them. The first call,
// from any thread, loads; every call returns the same functions, or null with `why` set to
// the reason they could not be loaded.
template <typename Api> const Api* loadOnce(std::string& why) {
    static std::string failure;
    static const Api* const loaded = []() -> const Api* {
        static Api api;
        return api.load(failure) ? &api : nullptr;
    }();
    if (!loaded)
        why = failure;
    return loaded;
}

} // namespace engine
