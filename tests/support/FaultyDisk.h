// SPDX-License-Identifier: MIT
#pragma once
// Faults of the settings store's disk for tests: a VFS whose writes or syncs fail on demand,
// and another connection holding the store's write lock.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace testing_support {

// A VFS over the default one whose writes or syncs fail on demand, for disk-full and I/O
// errors no file permission could cause for root.
class FaultyDisk {
public:
    FaultyDisk() {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "pt-faulty-disk";
        vfs_.pNext = nullptr;
        vfs_.xOpen = &FaultyDisk::open;
        current_ = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultyDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
        current_ = nullptr;
    }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    int writeError = SQLITE_OK;
    int syncError = SQLITE_OK;
    int syncs = 0; // syncs asked for, failed ones included
    // As in a read-only folder: files that exist open for reading only, new ones not at all.
    bool readOnlyFolder = false;
    // As with a store file that is read-only in a writable folder: it opens for reading only.
    bool readOnlyStore = false;

private:
    // Files of different kinds come with different method tables; each gets a copy whose
    // write and sync go through us.
    struct Methods {
        const sqlite3_io_methods* base;
        sqlite3_io_methods wrapped;
    };

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out) {
        FaultyDisk& self = *current_;
        if (self.readOnlyFolder && name) {
            std::error_code ec;
            if (!std::filesystem::exists(name, ec))
                return SQLITE_CANTOPEN;
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        if (self.readOnlyStore && (flags & SQLITE_OPEN_MAIN_DB))
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        const int rc = self.base_->xOpen(self.base_, name, file, flags, out);
        if (rc != SQLITE_OK || !file->pMethods)
            return rc;
        auto it = std::find_if(self.methods_.begin(), self.methods_.end(),
                               [&](const auto& m) { return m->base == file->pMethods; });
        if (it == self.methods_.end()) {
            auto methods = std::make_unique<Methods>(Methods{file->pMethods, *file->pMethods});
            methods->wrapped.xWrite = &FaultyDisk::write;
            methods->wrapped.xSync = &FaultyDisk::sync;
            it = self.methods_.insert(self.methods_.end(), std::move(methods));
        }
        file->pMethods = &(*it)->wrapped;
        return rc;
    }
    static const sqlite3_io_methods* baseOf(sqlite3_file* file) {
        for (const auto& m : current_->methods_)
            if (&m->wrapped == file->pMethods)
                return m->base;
        std::abort();
    }
    static int write(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset) {
        if (current_->writeError != SQLITE_OK)
            return current_->writeError;
        return baseOf(file)->xWrite(file, data, size, offset);
    }
    static int sync(sqlite3_file* file, int flags) {
        ++current_->syncs;
        if (current_->syncError != SQLITE_OK)
            return current_->syncError;
        return baseOf(file)->xSync(file, flags);
    }

    static inline FaultyDisk* current_ = nullptr;
    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    std::vector<std::unique_ptr<Methods>> methods_;
};

// Another connection holds the store's write lock; returns what lets it go.
inline std::function<void()> lockedByAnotherWriter(FaultyDisk&, const std::string& store) {
    sqlite3* other = nullptr;
    EXPECT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    return [other] {
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    };
}

} // namespace testing_support
