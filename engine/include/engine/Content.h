// SPDX-License-Identifier: MIT
#pragma once
// Content: file search paths, the writable directory, and the loader of scene files, timelines
// and particle files (JSON documents, see docs/content-format.md).

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Bounds of what a scene or particle file may hold, far above any of the pack's (its biggest
// scene is 62 KB with 107 nodes): past them a file is refused as a content problem.
inline constexpr std::size_t kMaxContentFileBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxSceneNodes = 10000;

class Node;
class Timeline;
struct ParticleConfig;
struct TimelineData;

class Files {
public:
    // `contentRoot` is the default search path; relative search paths are taken from it.
    Files(std::string contentRoot, std::string writableDir);

    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    // Appends a search path (after the defaults and those added before).
    void addSearchPath(const std::string& path);
    void setSearchPaths(std::vector<std::string> paths);
    // The full path of a file found through the search paths (a full path is taken as it is);
    // "" when it is nowhere, or when it is there but resolves (through symbolic links) outside
    // the content root, the search paths given as full paths and the writable directory: that
    // is reported once as a content problem of `name`, and refused() then says so.
    std::string fullPathFor(const std::string& name) const;
    // Whether `name`'s last lookup found a file and refused it (so it is not missing).
    bool refused(const std::string& name) const { return refusedNames_.count(name) != 0; }
    bool exists(const std::string& fullPath) const;
    struct Text {
        std::optional<std::string> text;     // nothing when the file cannot be read or is too large
        std::optional<std::size_t> tooLarge; // the size of a file larger than allowed
    };
    // Reads a whole file of at most `maxBytes`; a larger one is not read.
    Text read(const std::string& fullPath, std::size_t maxBytes) const;
    // Ends with a separator.
    const std::string& writablePath() const { return writable_; }
    const std::string& contentRoot() const { return root_; }

private:
    std::string normalise(const std::string& path) const;
    // Whether the file at `candidate` is there; a file found that resolves outside the allowed
    // folders is reported for `name` and refused.
    bool usable(const std::string& name, const std::string& candidate) const;
    // Where `candidate`, a regular file or a link to one, really is; "" when it is neither.
    std::string realPathOf(const std::string& candidate) const;
    // A folder's real path, ending with a separator, worked out once.
    const std::string& realFolderOf(const std::string& folder) const;
    const std::vector<std::string>& allowedFolders() const;
    std::string root_;
    std::string writable_;
    std::vector<std::string> searchPaths_;
    mutable std::unordered_map<std::string, std::string> resolved_;
    // Folders, links resolved, that files may resolve into; worked out on first use.
    mutable std::vector<std::string> allowed_;
    mutable std::unordered_map<std::string, std::string> realFolders_;
    mutable std::set<std::string> refusedPaths_, refusedNames_;
};

// Builds node trees and timelines from scene files. Loaded documents are kept, so loading the
// same file for a node and for its timelines parses it once.
class ContentLoader {
public:
    explicit ContentLoader(Files& files) : files_(files) {}
    // The root of a scene file, auto-released. A missing or malformed file is reported and
    // gives an empty node, so the caller never gets nothing.
    Node* createNode(const std::string& file);
    // A new timeline of a scene file, auto-released (an empty one when the file has none).
    Timeline* createTimeline(const std::string& file);
    // Settings of a particle file; defaults when it is missing or malformed (reported).
    ParticleConfig particleConfig(const std::string& file);
    void clearCache();

private:
    struct Document;
    std::shared_ptr<const Document> document(const std::string& file);
    Files& files_;
    std::unordered_map<std::string, std::shared_ptr<const Document>> documents_;
};

} // namespace engine
