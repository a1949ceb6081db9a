// SPDX-License-Identifier: MIT
#include "engine/Content.h"

#include "ContentJson.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Timeline.h"
#include "engine/Trace.h"
#include "engine/Widgets.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

// ---- Files

Files::Files(std::string contentRoot, std::string writableDir)
    : root_(std::move(contentRoot)), writable_(std::move(writableDir)) {
    // Paths are later built by plain concatenation, so every folder has to end in a slash.
    if (!root_.empty() && root_.back() != '/')
        root_ += '/';
    if (!writable_.empty() && writable_.back() != '/')
        writable_ += '/';
    if (!writable_.empty()) {
        std::error_code ec;
        // The error_code form does not throw: a folder that cannot be made is logged and
        // construction goes on.
        std::filesystem::create_directories(writable_, ec);
        if (ec)
            log("cannot create the writable directory " + writable_ + ": " + ec.message());
    }
    searchPaths_.push_back(root_);
}

// With the root "/game/", "images" becomes "/game/images/", while a full path only gets its slash.
// An empty path stays empty and does not turn into the root.
std::string Files::normalise(const std::string& path) const {
    std::string p = path.empty() || path.front() == '/' ? path : root_ + path;
    if (!p.empty() && p.back() != '/')
        p += '/';
    return p;
}

void Files::addSearchPath(const std::string& path) {
    searchPaths_.push_back(normalise(path));
    // Both caches depend on the search paths: a name may now resolve elsewhere, and the list of
    // allowed folders may have grown.
    resolved_.clear();
    allowed_.clear();
}

// Replaces the whole list, the content root included, unless the caller passes it again. The root
// stays an allowed folder even so.
void Files::setSearchPaths(std::vector<std::string> paths) {
    searchPaths_.clear();
    for (const auto& p : paths)
        searchPaths_.push_back(normalise(p));
    resolved_.clear();
    allowed_.clear();
}

// Returns the first usable match in search path order, or an empty string. Hits are cached and not
// checked on disk again; misses are not cached, so a file that appears later is found.
std::string Files::fullPathFor(const std::string& name) const {
    if (name.empty())
        return {};
    // Forgets the refusal of an earlier lookup, so that refused(name) afterwards speaks of this
    // lookup.
    refusedNames_.erase(name);
    // A full path skips the search paths and the cache, but must pass the same check of where it
    // really lies.
    if (name.front() == '/')
        return usable(name, name) ? name : std::string();
    if (auto it = resolved_.find(name); it != resolved_.end())
        return it->second;
    for (const auto& dir : searchPaths_) {
        std::string candidate = dir + name;
        if (usable(name, candidate))
            return resolved_[name] = candidate;
        // A refused match ends the search: a file of the same name in a later folder does not
        // stand in for it.
        if (refused(name))
            return {};
    }
    return {};
}

bool Files::exists(const std::string& fullPath) const {
    std::error_code ec;
    // With the error_code an unreadable or missing path gives false and not an exception.
    return std::filesystem::is_regular_file(fullPath, ec);
}

namespace {

// `path` with a separator at its end, so that a prefix test matches whole folder names.
std::string slashed(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// A folder's real path, or its lexical one while it is not there.
std::string realFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(folder, ec);
    if (ec)
        real = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
    return slashed(real.string());
}

} // namespace

// Built on first use and kept until the search paths change. A search path that begins with the
// root's text gets no entry of its own, so what it leads to must still lie in one of the listed
// folders.
const std::vector<std::string>& Files::allowedFolders() const {
    if (!allowed_.empty())
        return allowed_;
    allowed_.push_back(realFolder(root_.empty() ? "." : root_));
    if (!writable_.empty())
        allowed_.push_back(realFolder(writable_));
    // Search paths inside the content root are the root's; one the game gives as a full path
    // elsewhere is a folder of its own.
    for (const std::string& dir : searchPaths_)
        if (!dir.empty() && dir.front() == '/' && (root_.empty() || dir.rfind(root_, 0) != 0))
            allowed_.push_back(realFolder(dir));
    return allowed_;
}

// Gives the path with links resolved, or an empty string if the candidate is not a regular file or
// a link to one.
std::string Files::realPathOf(const std::string& candidate) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status looks at the entry itself; status would follow a link, and the link could not
    // be told from a plain file.
    const fs::file_status status = fs::symlink_status(candidate, ec);
    if (ec)
        return {};
    if (fs::is_symlink(status)) {
        // A link may point anywhere, so it is resolved whole. One that leads nowhere sets ec and
        // counts as no file.
        fs::path real = fs::canonical(candidate, ec);
        return !ec && fs::is_regular_file(real, ec) ? real.string() : std::string();
    }
    if (!fs::is_regular_file(status))
        return {};
    // Most files are no link: their folder's real path, worked out once, is theirs.
    const fs::path path(candidate);
    return realFolderOf(path.parent_path().string()) + path.filename().string();
}

// Works up the folders by recursion and caches each result, with a slash at its end. If /game is a
// link to /data, then /game/img/ui gives /data/img/ui/: only /game is resolved whole, and the
// names below it are appended.
const std::string& Files::realFolderOf(const std::string& folder) const {
    namespace fs = std::filesystem;
    if (auto it = realFolders_.find(folder); it != realFolders_.end())
        return it->second;
    // A folder that is no link lies in its parent's real folder: one lstat, where resolving
    // the whole path would read every folder on the way again. Anything else (a link, a
    // relative path, "." or "..") is resolved whole.
    const fs::path path(folder);
    const fs::path parent = path.parent_path();
    const std::string name = path.filename().string();
    std::error_code ec;
    std::string real;
    // The test parent != path ends the recursion at "/", which is its own parent.
    if (path.is_absolute() && parent != path && !name.empty() && name != "." && name != ".." &&
        fs::is_directory(fs::symlink_status(path, ec)))
        real = realFolderOf(parent.string()) + name + '/';
    else
        real = realFolder(folder.empty() ? "." : folder);
    return realFolders_.emplace(folder, std::move(real)).first->second;
}

// False has two meanings: the file is not there, or it lies outside the allowed folders. Only the
// second puts the name into refusedNames_, which is how callers choose between reporting a missing
// file and staying quiet.
bool Files::usable(const std::string& name, const std::string& candidate) const {
    const std::string real = realPathOf(candidate);
    if (real.empty())
        return false;
    // The folders end in a slash, so "/game/content/" does not match a file in "/game/content2/".
    for (const std::string& folder : allowedFolders())
        if (real.rfind(folder, 0) == 0)
            return true;
    refusedNames_.insert(name);
    // Each refused path is reported once, however often it is asked for; the name is recorded
    // every time.
    if (refusedPaths_.insert(candidate).second)
        reportContentProblem(name, "file",
                             "resolves to " + real +
                                 ", outside the content folder (expected a file inside the "
                                 "content folder or the writable folder)");
    return false;
}

// The result has three forms: text is set on success, tooLarge when the bound is passed, and
// neither when the file cannot be opened or read or is not a regular file. An empty file is a
// success with empty text.
Files::Text Files::read(const std::string& fullPath, std::size_t maxBytes) const {
    Text result;
    // O_CLOEXEC keeps the descriptor from being inherited by a program the process starts.
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return result;
    // The size first, so that a huge file is refused unread; the reading stops one byte past
    // the bound all the same, should the file have grown since.
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const auto size = static_cast<std::uintmax_t>(regular ? info.st_size : 0);
    if (size > maxBytes) {
        result.tooLarge = static_cast<std::size_t>(std::min<std::uintmax_t>(size, SIZE_MAX));
    } else if (regular) {
        // The spare byte leaves room for the read that finds the end. A file of 100 bytes gets a
        // buffer of 101: the first read fills 100, the next returns 0, and the buffer need not
        // grow.
        std::string text(static_cast<std::size_t>(size) + 1, '\0');
        std::size_t done = 0;
        bool ok = true;
        while (true) {
            if (done == text.size()) {
                if (done > maxBytes)
                    break;
                // Reached only if the file holds more than fstat said. As done is at least 1 and
                // at most maxBytes here, the new size is always larger and never exceeds maxBytes
                // + 1.
                text.resize(std::min(done * 2, maxBytes + 1));
            }
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            // A signal interrupted the read before it got anything, so it is simply tried again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // Zero is the end of the file and a negative count is an error; after an error the
                // part already read is thrown away.
                ok = n == 0;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        if (done > maxBytes) {
            // The number of bytes read until the limit was passed, which may be less than the
            // file's real size.
            result.tooLarge = done;
        } else if (ok) {
            text.resize(done);
            result.text = std::move(text);
        }
    }
    ::close(fd);
    return result;
}

// ---- Documents

namespace {

using content_json::elements;
using content_json::isArray;
using content_json::isBool;
using content_json::isInteger;
using content_json::isNumber;
using content_json::isObject;
using content_json::isString;
using content_json::isTrue;
using content_json::member;
using content_json::members;
using content_json::numberValue;
using content_json::stringValue;
using content_json::Value;

// What one node of a document says, before any engine object exists. The initial values stand for
// keys that are absent or refused. anchor and size are optional because buildNode leaves the
// node's own value alone without them; z is used by the parent when it adds the child.
struct NodeDescription {
    std::string kind = "node";
    std::string name;
    int tag = -1;
    Vec2 position;
    std::optional<Vec2> anchor;
    std::optional<Size> size;
    Vec2 scale{1, 1};
    float rotation = 0;
    int opacity = 255;
    Color3B color;
    bool visible = true;
    int z = 0;
    float globalZ = 0;
    std::string picture; // sprite
    std::string file;    // particle
    std::vector<NodeDescription> children;
};

// A bound of a setting as the messages write it; every bound is a whole number.
std::string bound(double value) {
    return std::to_string(std::lround(value));
}

// Must agree with the limits that integer() tests.
constexpr const char* kIntRange = "an integer from -2147483648 to 2147483647";

// What a timeline key's value must be for its property, as the messages say it.
const char* valueFor(TimelineData::Property property) {
    using Property = TimelineData::Property;
    switch (property) {
    case Property::Position:
        return "[x, y]";
    case Property::Scale:
        return "a number or [x, y]";
    case Property::Rotation:
        return "a number of degrees";
    case Property::Opacity:
        return "a number from 0 to 255";
    case Property::Visible:
        return "true or false";
    case Property::Picture:
        return "a file name";
    }
    return "a value";
}

// Reads one document and reports what is wrong with it, with the place in the document.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    // Each problem once, however many times the document says the same wrong thing there.
    void problem(const std::string& where, const std::string& what) {
        // The line break keeps place and message apart in the joined key.
        if (reported_.insert(where + '\n' + what).second)
            reportContentProblem(file_, where, what);
    }

    // Every key of `obj` that is not one of `known` is a problem at `where`.
    void unknownKeys(const Value* obj, const std::string& where,
                     std::initializer_list<std::string_view> known) {
        // Only reports: the known keys of the same object are still used.
        for (const auto [key, v] : members(obj)) {
            if (std::find(known.begin(), known.end(), key) == known.end())
                problem(where, "unknown key \"" + std::string(key) + "\"");
        }
    }

    // An integer that fits the engine's int (z-orders, tags).
    bool integer(const Value* v, int& out) {
        // The value is compared in its wider type before the cast, so a number too large for int
        // is refused and not cut short. On false, out keeps what it had, as in the other readers
        // below.
        if (!isInteger(v) || v->integer < std::numeric_limits<int>::min() ||
            v->integer > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(v->integer);
        return true;
    }

    bool number(const Value* v, double& out) {
        if (!isNumber(v))
            return false;
        out = numberValue(v);
        return true;
    }

    // Both elements are read into locals first, so [2, "x"] is refused without changing a, and the
    // caller's default stays whole.
    bool pair(const Value* v, float& a, float& b) {
        double x, y;
        if (!isArray(v) || elements(v).size() != 2 || !number(&elements(v)[0], x) ||
            !number(&elements(v)[1], y))
            return false;
        a = static_cast<float>(x);
        b = static_cast<float>(y);
        return true;
    }

    // Fills desc key by key and does not stop at a wrong value: the problem is reported, the
    // default stays, and the next key is read. One load therefore reports all that is wrong with a
    // node and still yields something to build.
    void readNode(const Value* obj, const std::string& where, NodeDescription& desc) {
        if (!isObject(obj)) {
            problem(where, "expected an object describing a node");
            return;
        }
        for (const auto [key, v] : members(obj)) {
            const std::string k = key;
            auto bad = [&](const char* expected) {
                problem(where, "\"" + k + "\" must be " + expected);
            };
            double d;
            if (k == "kind") {
                static const std::set<std::string> kinds{"node", "sprite", "particle"};
                if (!isString(v) || !kinds.count(stringValue(v)))
                    bad("\"node\", \"sprite\" or \"particle\"");
                else
                    desc.kind = stringValue(v);
            } else if (k == "name") {
                // The assignment is cast to void because both arms of the conditional need one
                // type, and bad returns nothing.
                isString(v) ? void(desc.name = stringValue(v)) : bad("a string");
            } else if (k == "tag") {
                if (!integer(v, desc.tag))
                    bad(kIntRange);
            } else if (k == "position") {
                if (!pair(v, desc.position.x, desc.position.y))
                    bad("[x, y]");
            } else if (k == "anchor") {
                Vec2 a;
                pair(v, a.x, a.y) ? void(desc.anchor = a) : bad("[x, y]");
            } else if (k == "size") {
                Size s;
                // Read into a local first, so a refused size leaves desc.size as it was; for the
                // root that is the default set by ContentLoader::document.
                pair(v, s.width, s.height) && s.width >= 0 && s.height >= 0
                    ? void(desc.size = s)
                    : bad("[width, height], neither negative");
            } else if (k == "scale") {
                // A single number scales both axes: 2 means (2, 2).
                if (number(v, d))
                    desc.scale = {static_cast<float>(d), static_cast<float>(d)};
                else if (!pair(v, desc.scale.x, desc.scale.y))
                    bad("a number or [x, y]");
            } else if (k == "rotation") {
                number(v, d) ? void(desc.rotation = static_cast<float>(d))
                             : bad("a number of degrees");
            } else if (k == "opacity") {
                // Whole numbers only, unlike the opacity keys of a timeline, which may have
                // fractions.
                if (isInteger(v) && v->integer >= 0 && v->integer <= 255)
                    desc.opacity = static_cast<int>(v->integer);
                else
                    bad("an integer from 0 to 255");
            } else if (k == "color") {
                if (!color(v, desc.color))
                    bad("[r, g, b] with values from 0 to 255");
            } else if (k == "visible") {
                isBool(v) ? void(desc.visible = isTrue(v)) : bad("true or false");
            } else if (k == "z") {
                if (!integer(v, desc.z))
                    bad(kIntRange);
            } else if (k == "globalZ") {
                number(v, d) ? void(desc.globalZ = static_cast<float>(d)) : bad("a number");
            } else if (k == "picture") {
                isString(v) ? void(desc.picture = stringValue(v)) : bad("a file name");
            } else if (k == "file") {
                isString(v) ? void(desc.file = stringValue(v)) : bad("a file name");
            } else if (k == "children") {
                if (!isArray(v)) {
                    bad("an array of nodes");
                    continue;
                }
                for (std::size_t i = 0; i < elements(v).size(); ++i) {
                    const Value* child = &elements(v)[i];
                    NodeDescription c;
                    // The name is looked up before the child is read, so that problems inside it
                    // can be placed, as in root > "hud" > #2 for the third, nameless child of hud.
                    const char* childName = stringValue(member(child, "name"));
                    readNode(child,
                             where + " > " +
                                 (childName ? "\"" + std::string(childName) + "\""
                                            : "#" + std::to_string(i)),
                             c);
                    // Added even when the child had problems. An entry that is no object at all
                    // becomes a plain node with default values, so the nodes after it keep their
                    // place.
                    desc.children.push_back(std::move(c));
                }
            } else {
                problem(where, "unknown key \"" + k + "\"");
            }
        }
    }

    // An array of `count` channels, each 0 to 255.
    bool channels(const Value* v, std::size_t count, std::uint8_t* out) {
        if (!isArray(v) || elements(v).size() != count)
            return false;
        // All channels are checked before the first is written, so a bad last channel does not
        // leave half a colour in out.
        for (std::size_t i = 0; i < count; ++i) {
            const Value* e = &elements(v)[i];
            if (!isInteger(e) || e->integer < 0 || e->integer > 255)
                return false;
        }
        for (std::size_t i = 0; i < count; ++i)
            out[i] = static_cast<std::uint8_t>(elements(v)[i].integer);
        return true;
    }

    bool color(const Value* v, Color3B& out) {
        std::uint8_t c[3];
        if (!channels(v, 3, c))
            return false;
        out = {c[0], c[1], c[2]};
        return true;
    }

    bool color4(const Value* v, Color4B& out) {
        std::uint8_t c[4];
        if (!channels(v, 4, c))
            return false;
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }

    // The keys may come in any order, and a part that is refused does not keep the others from
    // being read.
    void readTimeline(const Value* obj, TimelineData& data) {
        if (!isObject(obj)) {
            problem("timeline", "expected an object");
            return;
        }
        for (const auto [key, v] : members(obj)) {
            const std::string k = key;
            if (k == "duration") {
                double frames;
                if (number(v, frames) && frames >= 0)
                    data.duration = frames;
                else
                    problem("timeline", "\"duration\" must be a number of frames, not negative");
            } else if (k == "animations") {
                readAnimations(v, data);
            } else if (k == "tracks") {
                readTracks(v, data);
            } else {
                problem("timeline", "unknown key \"" + k + "\"");
            }
        }
    }

    void readAnimations(const Value* v, TimelineData& data) {
        if (!isArray(v)) {
            problem("timeline", "\"animations\" must be an array");
            return;
        }
        for (std::size_t i = 0; i < elements(v).size(); ++i) {
            // The index counts entries of the document, refused ones included, so the number in a
            // message matches the file, counting from 0.
            const Value* a = &elements(v)[i];
            const Value* name = member(a, "name");
            const std::string where =
                "timeline > animations #" + std::to_string(i) +
                (isString(name) ? " (\"" + std::string(stringValue(name)) + "\")" : "");
            TimelineData::Animation anim;
            // All three fields are required, and an animation that lacks one is left out whole.
            // start may equal end, which gives an animation of a single frame.
            if (!isString(name) || !number(member(a, "start"), anim.start) ||
                !number(member(a, "end"), anim.end) || anim.start < 0 || anim.end < anim.start) {
                problem(where, "expected {\"name\": text, \"start\": frame, \"end\": frame} with "
                               "0 <= start <= end");
                continue;
            }
            unknownKeys(a, where, {"name", "start", "end"});
            anim.name = stringValue(name);
            data.animations.push_back(std::move(anim));
        }
    }

    // Turns each entry into a track with its keys in frame order. A wrong entry drops the track,
    // while a wrong key drops only that key, so a track may end up with few keys or none.
    void readTracks(const Value* v, TimelineData& data) {
        using Property = TimelineData::Property;
        static const std::pair<const char*, Property> properties[] = {
            {"position", Property::Position}, {"scale", Property::Scale},
            {"rotation", Property::Rotation}, {"opacity", Property::Opacity},
            {"visible", Property::Visible},   {"picture", Property::Picture}};
        if (!isArray(v)) {
            problem("timeline", "\"tracks\" must be an array");
            return;
        }
        for (std::size_t i = 0; i < elements(v).size(); ++i) {
            const Value* t = &elements(v)[i];
            const std::string where = "timeline > tracks #" + std::to_string(i);
            TimelineData::Track track;
            const Value* node = member(t, "node");
            const Value* prop = member(t, "property");
            const Value* keys = member(t, "keys");
            const auto found =
                std::find_if(std::begin(properties), std::end(properties), [&](const auto& p) {
                    // The type is tested first, because a std::string must not be built from the
                    // null pointer that a value without text may give.
                    return isString(prop) && p.first == std::string(stringValue(prop));
                });
            if (!isString(node) || found == std::end(properties) || !isArray(keys)) {
                problem(where, "expected {\"node\": name, \"property\": "
                               "position|scale|rotation|opacity|visible|picture, \"keys\": [...]}");
                continue;
            }
            track.node = stringValue(node);
            track.property = found->second;
            const std::string trackWhere = where + " (\"" + track.node + "\")";
            unknownKeys(t, trackWhere, {"node", "property", "keys"});
            for (std::size_t j = 0; j < elements(keys).size(); ++j) {
                const Value* k = &elements(keys)[j];
                TimelineData::Key key;
                const Value* value = member(k, "value");
                bool ok = number(member(k, "frame"), key.frame) && key.frame >= 0;
                double d = 0;
                // Where the value goes depends on the property: vec for positions and scales,
                // vec.x alone for rotation and opacity, flag for visible, text for picture. Code
                // that plays the keys has to read the same field.
                switch (track.property) {
                case Property::Position:
                case Property::Scale:
                    // A position must be a pair. A scale may also be one number, copied to both
                    // axes; the comma expression makes that assignment count as true.
                    ok = ok && (pair(value, key.vec.x, key.vec.y) ||
                                (track.property == Property::Scale && number(value, d) &&
                                 (key.vec = {static_cast<float>(d), static_cast<float>(d)}, true)));
                    break;
                case Property::Rotation:
                    ok = ok && number(value, d);
                    key.vec.x = static_cast<float>(d);
                    break;
                case Property::Opacity:
                    ok = ok && number(value, d) && d >= 0 && d <= 255;
                    key.vec.x = static_cast<float>(d);
                    break;
                case Property::Visible:
                    ok = ok && isBool(value);
                    key.flag = isTrue(value);
                    break;
                case Property::Picture:
                    ok = ok && isString(value);
                    // Read only when ok, since a value that is not a string has no text to copy.
                    key.text = ok ? stringValue(value) : "";
                    break;
                }
                const std::string keyWhere = trackWhere + " > keys #" + std::to_string(j);
                if (!ok) {
                    problem(keyWhere, "expected {\"frame\": a frame from 0, \"value\": " +
                                          std::string(valueFor(track.property)) + "}");
                    continue;
                }
                unknownKeys(k, keyWhere, {"frame", "value"});
                track.keys.push_back(std::move(key));
            }
            // Keys may be written in any order. The sort is stable, so two keys on the same frame
            // keep the order of the document.
            std::stable_sort(track.keys.begin(), track.keys.end(),
                             [](const auto& a, const auto& b) { return a.frame < b.frame; });
            data.tracks.push_back(std::move(track));
        }
    }

    // Reads the whole document as emitter settings. A value that is refused leaves the field of
    // ParticleConfig at its default, and the other keys still count.
    void readParticle(const Value* obj, ParticleConfig& c) {
        if (!isObject(obj)) {
            problem("particle", "expected an object of emitter settings");
            return;
        }
        for (const auto [key, v] : members(obj)) {
            const std::string k = key;
            double d;
            // Bounds that no sensible effect reaches: past them a value is a mistake that
            // would stall the frame loop or fill the screen, so it is refused.
            struct Bounded {
                // Each row ties a key to the field it fills and to its range. The check and the
                // message both use the row, so they cannot disagree, and a new numeric setting
                // needs only a new row.
                const char* key;
                double ParticleConfig::*field;
                double min, max;
            };
            static const Bounded numbers[] = {
                {"duration", &ParticleConfig::duration, -1, 3600},
                {"emissionRate", &ParticleConfig::emissionRate, 0, 10000},
                {"life", &ParticleConfig::life, 0, 60},
                {"lifeVar", &ParticleConfig::lifeVar, 0, 60},
                {"speed", &ParticleConfig::speed, -10000, 10000},
                {"speedVar", &ParticleConfig::speedVar, 0, 10000},
                {"angle", &ParticleConfig::angle, -360, 360},
                {"angleVar", &ParticleConfig::angleVar, 0, 360},
                {"startSize", &ParticleConfig::startSize, 0, 1024},
                {"endSize", &ParticleConfig::endSize, 0, 1024}};
            const auto num = std::find_if(std::begin(numbers), std::end(numbers),
                                          [&](const Bounded& n) { return k == n.key; });
            if (num != std::end(numbers)) {
                // The order matters: d has a value only once number() has returned true.
                const bool within = number(v, d) && d >= num->min && d <= num->max;
                if (within)
                    c.*(num->field) = d;
                else
                    problem("particle", "\"" + k + "\" must be a number from " + bound(num->min) +
                                            " to " + bound(num->max));
            } else if (k == "maxParticles") {
                isInteger(v) && v->integer >= 0 && v->integer <= 10000
                    ? void(c.maxParticles = static_cast<int>(v->integer))
                    : problem("particle", "\"maxParticles\" must be an integer from 0 to 10000");
            } else if (k == "gravity" || k == "positionVar") {
                // Read into a local and copied when both values are within bounds, so [0, 20000]
                // leaves the whole vector at its default and not just one axis.
                Vec2& target = k == "gravity" ? c.gravity : c.positionVar;
                Vec2 read;
                if (pair(v, read.x, read.y) && std::abs(read.x) <= 10000 &&
                    std::abs(read.y) <= 10000)
                    target = read;
                else
                    problem("particle",
                            "\"" + k + "\" must be [x, y] with values from -10000 to 10000");
            } else if (k == "startColor" || k == "endColor") {
                if (!color4(v, k == "startColor" ? c.startColor : c.endColor))
                    problem("particle",
                            "\"" + k + "\" must be [r, g, b, a] with values from 0 to 255");
            } else if (k == "picture") {
                isString(v) ? void(c.picture = stringValue(v))
                            : problem("particle", "\"picture\" must be a file name");
            } else {
                problem("particle", "unknown key \"" + k + "\"");
            }
        }
    }

private:
    std::string file_;
    std::set<std::string> reported_;
};

// The nodes a scene's node describes, itself and those below it, counted up to `limit`.
std::size_t nodesUpTo(const Value* node, std::size_t limit) {
    std::size_t count = 1;
    const Value* children = member(node, "children");
    for (std::size_t i = 0; i < elements(children).size(); ++i) {
        const Value* child = &elements(children)[i];
        if (count >= limit)
            break;
        count += nodesUpTo(child, limit - count);
    }
    return count;
}

// Makes the node and its whole subtree from a description that has already been checked, so
// nothing is validated here. Each call gives new nodes.
Node* buildNode(const NodeDescription& desc) {
    Node* node = nullptr;
    if (desc.kind == "sprite") {
        Sprite* sprite = Sprite::create();
        // Without a picture the sprite is left as Sprite::create made it.
        if (!desc.picture.empty())
            sprite->setTexture(desc.picture);
        node = sprite;
    } else if (desc.kind == "particle") {
        node = ParticleSystem::create(desc.file);
    } else {
        node = Node::create();
    }
    node->setName(desc.name);
    node->setTag(desc.tag);
    if (desc.anchor)
        node->setAnchorPoint(*desc.anchor);
    // Comes after the picture is set, so a size given in the document is the one applied last.
    if (desc.size)
        node->setContentSize(*desc.size);
    node->setPosition(desc.position);
    node->setScale(desc.scale.x, desc.scale.y);
    node->setRotation(desc.rotation);
    // The reader lets only 0 to 255 through, so the cast loses nothing.
    node->setOpacity(static_cast<std::uint8_t>(desc.opacity));
    node->setColor(desc.color);
    node->setVisible(desc.visible);
    node->setGlobalZOrder(desc.globalZ);
    // Children are added in the order of the document, each with its own z.
    for (const auto& child : desc.children)
        node->addChild(buildNode(child), child.z);
    return node;
}

} // namespace

// The result for any kind of file: a scene fills root and timeline, a particle file fills
// particle, and the parts not filled keep their defaults. timeline is set as soon as the document
// is made, so users need no null check.
struct ContentLoader::Document {
    bool ok = false;
    NodeDescription root;
    std::shared_ptr<TimelineData> timeline;
    ParticleConfig particle;
};

// Loads a file once and never returns null. A file that is missing, too large or invalid gives a
// document of defaults, and that is cached too, so it is not read and reported again on each
// request until clearCache.
std::shared_ptr<const ContentLoader::Document> ContentLoader::document(const std::string& file) {
    if (auto it = documents_.find(file); it != documents_.end())
        return it->second;
    auto doc = std::make_shared<Document>();
    doc->timeline = std::make_shared<TimelineData>();
    doc->timeline->file = file;
    // Set before anything is read, so the root has a size even if the file cannot be loaded or
    // gives none.
    doc->root.size = Size{960, 640};
    const std::string path = files_.fullPathFor(file);
    // An empty path skips the read and ends in the same empty result as a failed one; the branches
    // below then tell a refused file from a missing one.
    const Files::Text read = path.empty() ? Files::Text{} : files_.read(path, kMaxContentFileBytes);
    const std::optional<std::string>& text = read.text;
    if (read.tooLarge) {
        reportContentProblem(file, "file",
                             std::to_string(*read.tooLarge) + " bytes (expected at most " +
                                 std::to_string(kMaxContentFileBytes) + " bytes, " +
                                 std::to_string(kMaxContentFileBytes >> 20) + " MiB)");
    } else if (!text) {
        // A file refused where it was looked up has been reported as such.
        if (!files_.refused(file))
            reportMissing("file", file);
    } else {
        const auto parsed = content_json::parse(*text);
        // The parse result holds either an error or a value, so exactly one of these two pointers
        // is set.
        const auto* error = std::get_if<content_json::ParseError>(&parsed);
        const Value* json = std::get_if<Value>(&parsed);
        const Value* root = member(json, "root");
        if (error) {
            reportContentProblem(file,
                                 std::to_string(error->line) + ":" + std::to_string(error->column),
                                 "not a valid JSON document: " + error->text);
        } else if (root && nodesUpTo(root, kMaxSceneNodes + 1) > kMaxSceneNodes) {
            // Building and showing that many nodes would stall the game for minutes.
            reportContentProblem(file, "root",
                                 "more than " + std::to_string(kMaxSceneNodes) +
                                     " nodes (expected at most " + std::to_string(kMaxSceneNodes) +
                                     " in a scene)");
        } else {
            Reader reader(file);
            if (!isObject(json)) {
                reader.problem("document", "expected a JSON object");
            } else if (root || member(json, "timeline")) {
                for (const auto [key, v] : members(json)) {
                    const std::string k = key;
                    if (k == "root")
                        reader.readNode(v, "root", doc->root);
                    else if (k == "timeline")
                        reader.readTimeline(v, *doc->timeline);
                    else
                        reader.problem("document", "unknown key \"" + k + "\"");
                }
                if (!doc->root.size)
                    doc->root.size = Size{960, 640};
            } else {
                reader.readParticle(json, doc->particle);
            }
            // Reached also when the reader has reported problems: what it refused keeps its
            // default and the rest is used.
            doc->ok = true;
        }
    }
    documents_[file] = doc;
    return doc;
}

// The description is cached, the nodes are not: each call builds a separate tree. A file that
// failed to load gives an empty node of the default size. The local doc keeps the description
// alive until the build is finished.
Node* ContentLoader::createNode(const std::string& file) {
    auto doc = document(file);
    return buildNode(doc->root);
}

// The timeline data is passed as a shared pointer and not copied here, so timelines made from one
// file start from the same object as the cache.
Timeline* ContentLoader::createTimeline(const std::string& file) {
    return Timeline::create(document(file)->timeline);
}

// Returns a copy, so the caller may change the settings without touching the cached document.
ParticleConfig ContentLoader::particleConfig(const std::string& file) {
    return document(file)->particle;
}

// The next request for a file reads it from disk again. Nodes already built are not affected, and
// the paths that Files has resolved stay cached there.
void ContentLoader::clearCache() {
    documents_.clear();
}

} // namespace engine
