// SPDX-License-Identifier: MIT
#pragma once
// The command line a test starts one of the build's programs with. In a cross build the kernel
// cannot run the target's programs itself, so the emulator the tests run on comes first
// (PT_CHILD_EMULATOR, set by tests/CMakeLists.txt); start it with execvp or posix_spawnp.

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

inline std::vector<std::string> childCommand(std::string program,
                                             const std::vector<std::string>& args = {}) {
    std::vector<std::string> command{PT_CHILD_EMULATOR};
    command.push_back(std::move(program));
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

// The argument vector exec wants: pointers into `command`, which must outlive it.
inline std::vector<char*> argvOf(std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (auto& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

} // namespace testing_support
