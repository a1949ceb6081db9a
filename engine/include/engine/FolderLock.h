// SPDX-License-Identifier: MIT
#pragma once
// One writable folder belongs to one running game. Two processes on one folder would each keep
// their own copy of the settings and lose each other's writes, trip over the store's set-up and
// clear each other's downloads, so a process that plays on a folder holds an advisory lock
// (flock) on "plumtwiggle.lock" in it for as long as it plays there. The kernel drops the lock
// when the process ends, however it ends, so a killed game never leaves its folder held.

#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

// Another process holds the folder.
class FolderInUse : public std::runtime_error {
public:
    FolderInUse(std::string folder, long holder);

    const std::string& folder() const { return folder_; }
    // The holder's process id as it wrote it into the lock file; 0 when unknown.
    long holder() const { return holder_; }

private:
    std::string folder_;
    long holder_;
};

struct HeldFolder; // the process's one lock on a folder, shared by its FolderLocks

class FolderLock {
public:
    static constexpr const char* kFileName = "plumtwiggle.lock";

    // Takes the lock on `folder` (which exists) for as long as this lives; throws FolderInUse
    // when another process holds it. One process may take its folder any number of times, by
    // any spelling of its path (the player before its --reset, then its engine; an app's engine
    // made anew), and lets it go with the last. Where no lock can be taken at all (no lock
    // file can be made, the file system has no locks) it holds nothing and problem() says why.
    // An empty `folder` holds nothing, and so does every folder in a web page (one game per
    // tab), without a problem.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return held_ != nullptr; }
    const std::string& problem() const { return problem_; }

private:
    std::shared_ptr<HeldFolder> held_;
    std::string problem_;
};

} // namespace engine
