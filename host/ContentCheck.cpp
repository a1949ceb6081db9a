// SPDX-License-Identifier: MIT
#include "ContentCheck.h"

#include "HeadlessBackend.h"
#include "Runner.h"
#include "engine/Content.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <vector>

namespace host {

namespace fs = std::filesystem;

namespace {

// Frames a screen gets to be entered, past a transition it may have started.
constexpr int kFramesToEnter = 60;

// Gives "" both when the key is absent and when its value is not a string, so callers cannot tell
// the two apart.
std::string textField(std::initializer_list<engine::TraceField> fields, std::string_view key) {
    for (const auto& f : fields)
        if (f.key == key)
            if (const auto* text = std::get_if<std::string>(&f.value))
                return *text;
    return {};
}

// The shortest name the search paths find `fullPath` by, as the game names its files
// ("exitMenu.csb" for "scenes/exitMenu.csb", with "scenes" searched). Tried shortest first, so
// that a file refused where it is looked up is reported under that name.
std::string nameOf(const engine::Files& files, const std::string& fullPath) {
    std::vector<std::string> candidates;
    for (const std::string& dir : files.searchPaths())
        if (fullPath.size() > dir.size() && fullPath.compare(0, dir.size(), dir) == 0)
            candidates.push_back(fullPath.substr(dir.size()));
    // Names of equal length keep the order of the search paths.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.size() < b.size(); });
    // A short name may lead to another file of the same name in an earlier search path. It is then
    // passed over for a longer one, unless the lookup refused it, which is the very case to
    // report.
    for (const std::string& candidate : candidates)
        if (files.fullPathFor(candidate) == fullPath || files.refused(candidate))
            return candidate;
    // No search path leads to the file, so its full path has to serve as the name.
    return fullPath;
}

} // namespace

std::string contentProblemText(std::initializer_list<engine::TraceField> fields) {
    return engine::contentProblemText(textField(fields, "file"), textField(fields, "where"),
                                      textField(fields, "problem"));
}

// Each early return leaves engine_ empty after saying why in `errors`. checkContent() asks ok()
// before it uses the session.
CheckSession::CheckSession(const std::string& contentDir, std::ostream& errors) {
    if (engine::Engine::exists()) {
        errors << "plumtwiggle-sim: an engine is running already\n";
        return;
    }
    // mkdtemp() writes the name it chose over the six X's, so it needs a modifiable string, and
    // `pattern` holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "plumtwiggle-sim-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        errors << "plumtwiggle-sim: cannot make a temporary writable directory\n";
        return;
    }
    temporaryDir_ = pattern + "/";
    backend_ = std::make_unique<engine::HeadlessBackend>();
    backend_->setEcho(false); // the problems are the report; the log says them again
    previousSink_ = engine::traceSink();
    // Set before the engine is made, so that what its construction reports is recorded too.
    engine::setTraceSink(this);
    engine_ = std::make_unique<engine::Engine>(
        engine::EngineConfig{contentDir, temporaryDir_, backend_.get()});
}

CheckSession::~CheckSession() {
    // The engine goes first, while its backend, this sink and the writable directory still exist.
    // backend_ is set only when the constructor got as far as replacing the sink, so an earlier
    // failure leaves the sink alone.
    engine_.reset();
    if (backend_)
        engine::setTraceSink(previousSink_);
    if (!temporaryDir_.empty()) {
        std::error_code ec;
        fs::remove_all(temporaryDir_, ec);
    }
}

// Receives the engine's trace events and keeps two kinds. A missing file is noted with the current
// context; a content problem carries its own "file" and "where" and gets none.
void CheckSession::record(std::string_view event,
                          std::initializer_list<engine::TraceField> fields) {
    if (event == "missing")
        add("missing " + textField(fields, "what") + " \"" + textField(fields, "name") + "\"",
            context_);
    else if (event == "content-problem")
        add(contentProblemText(fields), "");
}

void CheckSession::add(const std::string& problem, const std::string& context) {
    // Compared without the context, so a picture missing on three screens is listed once, under
    // the first that asked for it.
    if (std::find(seen_.begin(), seen_.end(), problem) != seen_.end())
        return;
    seen_.push_back(problem);
    problems_.push_back(context.empty() ? problem : problem + " (" + context + ")");
}

void CheckSession::show(engine::Scene* scene) {
    if (!scene)
        return;
    engine::Director& director = engine_->director();
    director.replaceScene(scene);
    // Stops as soon as the scene is the running one, and after 60 frames in any case, so a scene
    // that is never entered cannot hang the check.
    for (int i = 0; i < kFramesToEnter && director.runningScene() != scene; ++i)
        director.mainLoop();
}

void loadEveryFile(CheckSession& session) {
    engine::Engine& engine = session.engine();
    const std::string& root = engine.files().contentRoot();
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            found.push_back(root + it->path().lexically_relative(root).generic_string());
    // The directory walk has no fixed order; sorting makes the report the same from run to run.
    std::sort(found.begin(), found.end());
    // Pictures first, so that a bad one is named as itself rather than as a scene's picture.
    for (const char* extension : {".png", ".plist", ".csb"}) {
        for (const std::string& path : found) {
            if (fs::path(path).extension() != extension)
                continue;
            const std::string name = nameOf(engine.files(), path);
            // The context must be set before the load, since add() attaches it at the moment a
            // problem is recorded. One side is made a std::string because comparing two char
            // pointers would compare addresses, not text.
            session.setContext(
                std::string(extension == std::string(".csb") ? "scene file " : "file ") + name);
            if (extension == std::string(".png")) {
                // Looked up as the game would, so that a link out of the pack is refused.
                if (!engine.files().fullPathFor(name).empty())
                    engine.textures().load(path, name);
            } else if (extension == std::string(".plist")) {
                // The result is not used, here or for scenes: loading is done for the problems it
                // reports, which reach the session through record().
                engine.content().particleConfig(name);
            } else {
                engine.content().createNode(name);
            }
        }
    }
    session.setContext({});
}

int checkContent(const std::string& contentDir, const GameScreens& game, std::ostream& out,
                 std::ostream& errors) {
    CheckSession session(contentDir, errors);
    if (!session.ok())
        return kExitLaunchFailed;
    session.setContext("the launch");
    if (game.launch)
        game.launch();
    loadEveryFile(session);
    for (const auto& screen : game.screens) {
        session.setContext("screen " + screen.name);
        // A screen without a maker, or whose maker gives nullptr, is skipped by show() and adds no
        // problem of its own.
        session.show(screen.make ? screen.make() : nullptr);
    }
    for (const std::string& problem : session.problems())
        out << problem << '\n';
    // Flushed so that the list comes before the summary when both streams go to the same terminal.
    out.flush();
    if (session.problems().empty())
        return kExitDone;
    errors << "plumtwiggle-sim: " << session.problems().size() << " content problem"
           << (session.problems().size() == 1 ? "" : "s") << " in " << contentDir << '\n';
    return kExitMissingContent;
}

} // namespace host
