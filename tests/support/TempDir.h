// SPDX-License-Identifier: MIT
#pragma once
// A folder of a test's own below the system's temporary directory, removed with all it holds
// when the test is done.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace testing_support {

class TempDir {
public:
    // `prefix` starts the folder's name: "pt-network" makes "pt-network-" and six letters.
    explicit TempDir(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder " + pattern);
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path and a slash, for names appended as text.
    std::string slashed() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

} // namespace testing_support
