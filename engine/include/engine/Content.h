#pragma once
// Content: file search paths, the writable directory, and the loader of scene files, timelines
// and particle files (JSON documents, see docs/content-format.md).

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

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
    // "" when it is nowhere.
    std::string fullPathFor(const std::string& name) const;
    bool exists(const std::string& fullPath) const;
    // Reads a whole file; nothing when it cannot be read.
    std::optional<std::string> read(const std::string& fullPath) const;
    // Ends with a separator.
    const std::string& writablePath() const { return writable_; }
    const std::string& contentRoot() const { return root_; }

private:
    std::string normalise(const std::string& path) const;
    std::string root_;
    std::string writable_;
    std::vector<std::string> searchPaths_;
    mutable std::unordered_map<std::string, std::string> resolved_;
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
