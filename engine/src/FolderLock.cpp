// SPDX-License-Identifier: MIT
#include "engine/FolderLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// flock, not fcntl: an fcntl lock belongs to the process and goes when any of its descriptors
// of the file is closed, which a second open in the same process would do. A flock lock
// belongs to its open file description, which this process opens once per folder and shares.

namespace engine {

struct HeldFolder {
    dev_t device;
    ino_t inode;
    int fd;

    HeldFolder(const struct stat& file, int descriptor)
        : device(file.st_dev), inode(file.st_ino), fd(descriptor) {}
    ~HeldFolder() { ::close(fd); } // lets the folder go
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
};

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<HeldFolder>> held;

    std::shared_ptr<HeldFolder> find(const struct stat& file) {
        std::erase_if(held, [](const auto& weak) { return weak.expired(); });
        for (const auto& weak : held)
            if (auto entry = weak.lock();
                entry && entry->device == file.st_dev && entry->inode == file.st_ino)
                return entry;
        return nullptr;
    }
};

// Never destroyed: a lock may be let go during the process's own teardown.
Registry& registry() {
    static Registry* instance = new Registry();
    return *instance;
}

std::string describe(const std::string& folder, long holder) {
    return "the writable folder \"" + folder + "\" is in use by another Plumtwiggle" +
           (holder > 0 ? " (process " + std::to_string(holder) + ")" : "");
}

// The holder writes its process id after taking the lock, so a reader may find it still empty.
long readHolder(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0)
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text && (*end == '\n' || *end == '\0') && pid > 0 ? pid : 0;
}

// A courtesy to the next process's message; the lock does not depend on it.
bool writeHolder(int fd) {
    const std::string text = std::to_string(::getpid()) + "\n";
    return ::ftruncate(fd, 0) == 0 &&
           ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

std::string systemError(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

} // namespace

FolderInUse::FolderInUse(std::string folder, long holder)
    : std::runtime_error(describe(folder, holder)), folder_(std::move(folder)), holder_(holder) {}

FolderLock::FolderLock(const std::string& folder) {
#ifdef __EMSCRIPTEN__
    // A web page's file systems live in its tab, one game each, and have no locks (flock
    // pretends to succeed): there is no one to keep out and nothing to take, so no lock file
    // is written into the folder the page stores, and nothing needs saying.
    return;
#endif
    if (folder.empty())
        return;
    const std::string file = (std::filesystem::path(folder) / kFileName).string();
    Registry& processLocks = registry();
    std::lock_guard guard(processLocks.mutex);

    // Held already by this process: share it rather than open the file again.
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0 && (held_ = processLocks.find(status)))
        return;

    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    const bool writable = fd >= 0;
    // An existing lock file we may not write still takes a lock.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        problem_ = systemError("cannot open its lock file " + file, errno);
        return;
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        problem_ = "its lock file " + file + " is not a regular file";
        ::close(fd);
        return;
    }
    int rc = 0;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            const long holder = readHolder(fd);
            ::close(fd);
            throw FolderInUse(folder, holder);
        }
        ::close(fd);
        problem_ = systemError("cannot lock " + file, error);
        return;
    }
    if (writable)
        writeHolder(fd);
    held_ = std::make_shared<HeldFolder>(status, fd);
    processLocks.held.push_back(held_);
}

FolderLock::~FolderLock() {
    if (!held_)
        return;
    // The last one closes the file under the registry's lock, so that no one in this process
    // finds the entry gone but the file still locked.
    std::lock_guard guard(registry().mutex);
    held_.reset();
}

} // namespace engine
