// SPDX-License-Identifier: MIT
#include "Runner.h"

#include "ContentCheck.h"
#include "HeadlessBackend.h"
#include "LogWriter.h"
#include "Script.h"
#include "engine/Engine.h"
#include "engine/Network.h"
#include "engine/Scene.h"
#include "engine/Settings.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <istream>
#include <jansson.h>
#include <ostream>
#include <stdexcept>
#include <thread>

namespace host {

namespace fs = std::filesystem;

namespace {

// A command that cannot be carried out; stops the run like a script error.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

// Depth first in order of adding, the node itself first.
engine::Node* findByName(engine::Node* node, const std::string& name) {
    if (node->name() == name)
        return node;
    for (const auto& child : node->children())
        if (engine::Node* found = findByName(child.get(), name))
            return found;
    return nullptr;
}

// Written as [x, y, width, height]. A non-finite number becomes null, so the array keeps its four
// places.
json_t* jsonBox(const engine::Rect& r) {
    return json_pack("[o,o,o,o]", jsonNumber(r.origin.x), jsonNumber(r.origin.y),
                     jsonNumber(r.size.width), jsonNumber(r.size.height));
}

// How a node shows in a path: its name, or its index among its parent's children.
std::string pathPart(const engine::Node* node) {
    if (!node->name().empty())
        return node->name();
    // The node must have a parent, which both callers make sure of. An unnamed third child shows
    // as "[2]".
    const auto& siblings = node->parent()->children();
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == node)
            return std::string("[").append(std::to_string(i)).append("]");
    return "[?]";
}

// Appends one flat entry per node, parent before children, with the nesting kept only in "path".
// Children are visited in sortedChildren() order while "[n]" counts in children() order, so the
// indices may appear out of sequence.
void dumpNode(const engine::Node* node, const std::string& path, json_t* out) {
    json_t* entry = json_object();
    json_object_set_new(entry, "path", jsonText(path));
    json_object_set_new(entry, "name", jsonText(node->name()));
    json_object_set_new(entry, "tag", json_integer(node->tag()));
    json_object_set_new(entry, "kind", jsonText(node->kind()));
    json_object_set_new(entry, "visible", json_boolean(node->isVisible()));
    json_object_set_new(entry, "opacity", json_integer(node->opacity()));
    json_object_set_new(entry, "scale",
                        json_pack("[o,o]", jsonNumber(node->scaleX()), jsonNumber(node->scaleY())));
    json_object_set_new(entry, "rotation", jsonNumber(node->rotation()));
    json_object_set_new(entry, "z", json_integer(node->localZOrder()));
    json_object_set_new(entry, "globalZ", jsonNumber(node->globalZOrder()));
    json_object_set_new(entry, "box", jsonBox(node->worldBoundingBox()));
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node))
        json_object_set_new(entry, "picture", jsonText(sprite->fileName()));
    json_array_append_new(out, entry);
    for (const engine::Node* child : node->sortedChildren()) {
        const std::string part = pathPart(child);
        // The scene's own path is empty, so its children get no leading slash: "menu", then
        // "menu/[0]".
        dumpNode(child, path.empty() ? part : path + "/" + part, out);
    }
}

// A node's path from its scene, as a dump writes it.
std::string pathFromScene(const engine::Node* node) {
    std::string path;
    // Stops at the node without a parent, so the scene adds no part and itself gives an empty
    // path, as in a dump of the whole scene.
    for (; node && node->parent(); node = node->parent())
        path = path.empty() ? pathPart(node) : pathPart(node) + "/" + path;
    return path;
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string list;
    for (const auto& item : items)
        list += (list.empty() ? "" : separator) + item;
    return list;
}

// What fails a strict run after a command: the missing content as before, the content problems
// first when there are some (their texts hold commas).
std::string strictFailure(const std::string& where, const std::vector<std::string>& missing,
                          const std::vector<std::string>& problems) {
    // At least one of the lists must hold something, or the message would end without naming
    // anything; afterCommand calls this only in that case.
    if (problems.empty())
        return "plumtwiggle-sim: missing content " + where + ": " + joined(missing, ", ");
    return "plumtwiggle-sim: content problems " + where + ": " + joined(problems, "; ") +
           (missing.empty() ? "" : "; missing: " + joined(missing, ", "));
}

std::string makeTemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "plumtwiggle-sim-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` then holds the real name. An empty result
    // tells the caller that it failed.
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern + "/";
}

} // namespace

// The state of one run, from start() to finish(). The order of the members matters: they are
// destroyed from the last up, so the app goes before the loop, the loop before the engine it
// refers to, and the engine before the backend it was given by address. finish() follows that
// order by hand; the declaration order covers a run cut short by an exception.
struct Runner::Session {
    Session(std::ostream& logStream, std::ostream& errorStream)
        : log(logStream), errors(errorStream) {}

    LogWriter log;
    std::ostream& errors;
    std::string scriptName;
    // Game time in seconds. It moves by one animation interval a frame, however long the frame
    // really took, so times in the log do not depend on the machine's speed.
    double clock = 0;
    double nextClock = 0;                     // the clock of the frame being run
    std::vector<std::string> missing;         // during the current command
    std::vector<std::string> contentProblems; // the same, "FILE: WHERE: PROBLEM"
    std::string temporaryDir;
    engine::TraceSink* previousSink = nullptr;
    engine::HeadlessBackend backend;
    // When set, this runs each frame in place of the loop's own frame(), and touchRoute likewise
    // takes the touches that would go straight to the director.
    FrameStep step;
    TouchRoute touchRoute;
    std::unique_ptr<engine::Engine> engine;
    std::optional<engine::HostLoop> loop;
    std::unique_ptr<engine::Application> app;

    engine::Director& director() { return engine->director(); }

    // A message for the person running it: on the error stream and in the log.
    void report(const char* kind, const std::string& message, json_t* extra = nullptr) {
        errors << message << '\n';
        json_t* fields = json_object();
        json_object_set_new(fields, "kind", json_string(kind));
        if (extra)
            json_object_update(fields, extra);
        json_object_set_new(fields, "message", jsonText(message));
        // report() owns `extra`: json_object_update only shares its values with `fields`, so its
        // own reference is dropped here. json_decref ignores null, so no test is needed.
        json_decref(extra);
        log.write(clock, "error", fields);
    }

    // The clock moves on once the frame's input has gone in (HostLoop::setAfterInput): a touch
    // queued by a window is logged, as a script's is, at the time it came.
    void frame() {
        // With the clock at 1.0 and an interval of 0.5, input is logged at 1.0; the hook then sets
        // the clock to 1.5 for the rest of the frame.
        nextClock = clock + director().animationInterval();
        if (step)
            step(*loop);
        else
            loop->frame();
        // Normally the hook has done this already; a custom step that never reaches the hook still
        // moves the clock.
        clock = nextClock;
    }

    // The end is tested before each frame, so a game that quits in the middle of a long advance
    // gets no further frames.
    void frames(long long count) {
        for (long long i = 0; i < count && !director().hasEnded(); ++i)
            frame();
    }

    void touch(engine::TouchPhase phase, engine::Vec2 point) {
        if (touchRoute)
            touchRoute(phase, point);
        else
            director().dispatchTouch(phase, point);
    }

    // One frame runs while the finger is down, but none after it is lifted. What the release sets
    // off in later frames is seen only once another command runs some.
    void tap(engine::Vec2 point) {
        touch(engine::TouchPhase::Began, point);
        frame();
        touch(engine::TouchPhase::Ended, point);
    }

    // Down at `from`, moves alternating 3 points left and right of `to` with a frame after
    // each, up at `to`: a finger that wiggles on its target, as drag handlers see from people.
    void drag(engine::Vec2 from, engine::Vec2 to, int moves) {
        touch(engine::TouchPhase::Began, from);
        wiggle(to, moves);
        touch(engine::TouchPhase::Ended, to);
    }

    // Sends moves only, so that move-node can use it between a down-node and an up-node. With
    // `moves` at 0 it does nothing.
    void wiggle(engine::Vec2 to, int moves) {
        for (int i = 0; i < moves; ++i) {
            // For a target x of 100 the moves go to 97, 103, 97 and so on; drag() then lifts at
            // 100 itself.
            touch(engine::TouchPhase::Moved, {to.x + (i % 2 == 0 ? -3.0f : 3.0f), to.y});
            frame();
        }
    }

    // The first name is looked up in the whole scene, each later one only among the direct
    // children of the node before it. There is no going back: if the first "A" found has no child
    // "B", the path A, B fails even when another "A" has one. Failure throws, so the result is
    // never null; the scene keeps ownership.
    engine::Node* findNode(const NodePath& path, const char* command) {
        engine::Scene* scene = director().shownScene();
        if (!scene)
            throw CommandError(std::string(command) +
                               ": no scene is shown yet (advance a frame first)");
        engine::Node* node = findByName(scene, path.front());
        if (!node)
            throw CommandError(std::string(command) + ": no node " + inQuotes(path.front()) +
                               " in the shown scene (" + scene->layerClassName() + ")");
        for (std::size_t i = 1; i < path.size(); ++i) {
            engine::Node* next = nullptr;
            for (const auto& child : node->children())
                if (child->name() == path[i]) {
                    next = child.get();
                    break;
                }
            if (!next)
                throw CommandError(std::string(command) + ": no child " + inQuotes(path[i]) +
                                   " under " + inQuotes(joinPath(path, i)));
            node = next;
        }
        return node;
    }

    engine::Vec2 centreOf(const NodePath& path, const char* command) {
        return findNode(path, command)->worldBoundingBox().center();
    }

    // Waits in real time without running a frame, so the clock stands still. The deadline uses the
    // steady clock, which changes to the system time do not disturb.
    void waitNetwork(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(seconds));
        while (true) {
            engine->mainThread().drain();
            // Tested after draining, because work run there may start new requests. Asking idle()
            // before empty() means that a result queued just before the network went idle still
            // counts as pending.
            if (engine->network().idle() && engine->mainThread().empty())
                return;
            // Running out of time is logged and the script goes on. As this comes after the drain,
            // even 0 seconds handle what is already waiting.
            if (std::chrono::steady_clock::now() >= deadline) {
                log.write(clock, "network-timeout",
                          {{"seconds", seconds}, {"inFlight", engine->network().inFlight()}});
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The whole scene, or only the subtrees named.
    void dumpTree(const std::vector<NodePath>& paths) {
        // All paths are resolved before any JSON is made, so an unknown name throws without a
        // partial tree in the log or an array left unreleased.
        std::vector<const engine::Node*> roots;
        for (const NodePath& path : paths)
            roots.push_back(findNode(path, "dump-tree"));
        json_t* nodes = json_array();
        if (paths.empty()) {
            // Without paths, having no scene yet gives an empty "nodes" list; with a path,
            // findNode throws instead.
            if (engine::Scene* scene = director().shownScene())
                dumpNode(scene, "", nodes);
        }
        // Each root is dumped in full, so a node inside two of the named subtrees appears twice.
        for (const engine::Node* root : roots)
            dumpNode(root, pathFromScene(root), nodes);
        log.write(clock, "tree", json_pack("{s:o}", "nodes", nodes));
    }

    void dumpSettings() {
        json_t* values = json_object();
        for (const auto& entry : engine->settings().entries())
            json_object_set_new(values, entry.key.c_str(), jsonSetting(entry.value));
        log.write(clock, "settings", json_pack("{s:o}", "values", values));
    }
};

Runner::Runner(RunnerOptions options, AppFactory factory)
    : options_(std::move(options)), factory_(std::move(factory)) {}

Runner::~Runner() {
    // Only when a run was cut short by an exception: the engine must not keep a dead sink.
    if (session_)
        engine::setTraceSink(session_->previousSink);
}

void Runner::record(std::string_view event, std::initializer_list<engine::TraceField> fields) {
    if (!session_)
        return;
    // Events are stamped with the clock as it stands when they arrive, then stored below for the
    // strict check as well.
    session_->log.write(session_->clock, event, fields);
    if (event == "missing") {
        std::string what, name;
        // The text under "what" gives the kind, and any other text field is taken as the name:
        // "picture" and "a.png" become picture "a.png".
        for (const auto& f : fields)
            if (const auto* text = std::get_if<std::string>(&f.value))
                (f.key == "what" ? what : name) = *text;
        session_->missing.push_back(what + " " + inQuotes(name));
    } else if (event == "content-problem") {
        session_->contentProblems.push_back(contentProblemText(fields));
    }
}

// start() gives a status when the run is already over; without one, frames are run until the game
// ends. finish() follows in both cases, because start() makes the session and installs the sink
// before anything can fail.
int Runner::run(std::istream& script, const std::string& scriptName, std::ostream& log,
                std::ostream& errors) {
    std::optional<int> status = start(script, scriptName, log, errors);
    while (!status)
        status = playOnFrame();
    return finish(*status);
}

std::optional<int> Runner::start(std::istream& script, const std::string& scriptName,
                                 std::ostream& log, std::ostream& errors) {
    session_ = std::make_unique<Session>(log, errors);
    Session& s = *session_;
    s.scriptName = scriptName;
    s.step = step_;
    s.touchRoute = touchRoute_;
    s.backend.setEcho(false); // every log line is in the log already
    s.previousSink = engine::traceSink();
    // Installed before the engine is made, so that what it reports while being built reaches the
    // log.
    engine::setTraceSink(this);

    // A copy, because the writable directory may be filled in below; options_ stays as the caller
    // gave it.
    RunnerOptions options = options_;
    if (engine::Engine::exists()) {
        s.report("launch", "plumtwiggle-sim: an engine is running already");
        return kExitLaunchFailed;
    }
    // The temporary directory is made only when none was given, and its name is stored within the
    // test. A non-empty temporaryDir therefore means that this run made the folder, and finish()
    // relies on that before deleting it.
    if (options.writableDir.empty() && (s.temporaryDir = makeTemporaryDirectory()).empty()) {
        s.report("launch", "plumtwiggle-sim: cannot make a temporary writable directory");
        return kExitLaunchFailed;
    }
    if (options.writableDir.empty())
        options.writableDir = s.temporaryDir;
    engine::Backend& backend = backend_ ? *backend_ : s.backend;
    try {
        s.engine = std::make_unique<engine::Engine>(engine::EngineConfig{
            options.contentDir, options.writableDir, &backend, !s.temporaryDir.empty()});
    } catch (const engine::FolderInUse& inUse) {
        s.report("launch", std::string("plumtwiggle-sim: ") + inUse.what() +
                               "; give this run another --writable DIR, or none for a "
                               "fresh one");
        return kExitFolderInUse;
    }
    // The path is asked of the engine so that it matches the spelling the engine uses in its
    // events. Lines logged before this point keep their full paths.
    s.log.setWritableDir(s.engine->files().writablePath());
    s.loop.emplace(backend, s.engine->director());
    s.loop->setRealTime(realTime_);
    // The hook holds a reference to the session, which owns the loop and so outlives it.
    s.loop->setAfterInput([&s] { s.clock = s.nextClock; });
    return play(script, options);
}

// Needs a session for which start() gave no status. The end is tested again after the frame, so
// the very frame in which the game quits yields its exit status.
std::optional<int> Runner::playOnFrame() {
    Session& s = *session_;
    if (!s.director().hasEnded()) {
        s.frame();
        s.log.flush(); // a log being watched keeps up with the game
    }
    if (s.director().hasEnded())
        return s.director().exitStatus();
    return std::nullopt;
}

int Runner::finish(int status) {
    Session& s = *session_;
    // The app first: it may still use the engine on its way out.
    if (s.engine) {
        s.app.reset();
        s.loop.reset();
        s.engine.reset();
    }
    // The flush and the return to the previous sink wait until the engine is gone, since closing
    // it may still log events.
    s.log.flush();
    engine::setTraceSink(s.previousSink);
    if (!s.temporaryDir.empty()) {
        std::error_code ec;
        // Done after the engine has closed, while nothing of it uses the folder any more. The
        // error code is ignored, so a failed clean-up neither throws nor changes the status.
        fs::remove_all(s.temporaryDir, ec);
    }
    // From here on record() drops events, and the destructor does not put the sink back a second
    // time.
    session_.reset();
    return status;
}

// A status ends the run; no status means that the script is through and the app is to play on.
std::optional<int> Runner::play(std::istream& script, const RunnerOptions& options) {
    Session& s = *session_;
    s.app = factory_ ? factory_(options) : nullptr;
    if (!s.app) {
        s.report("launch", "plumtwiggle-sim: there is no app to run");
        return kExitLaunchFailed;
    }
    s.app->initGLContextAttrs();
    if (!s.app->applicationDidFinishLaunching()) {
        s.report("launch",
                 "plumtwiggle-sim: the app's launch failed (applicationDidFinishLaunching "
                 "returned false)");
        return kExitLaunchFailed;
    }
    // The launch is judged like a command, so a strict run fails on content missing from it before
    // the first script line is read.
    if (const auto status = afterCommand("during the launch"))
        return *status;

    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        // Counted before parsing, so lines without a command count too and the number in a message
        // matches the script file.
        ++number;
        const std::string where = s.scriptName + ":" + std::to_string(number);
        const ParsedLine parsed = parseLine(line);
        std::string error = parsed.error;
        if (parsed.ok() && parsed.command) {
            // Only CommandError becomes a script error. Another exception leaves run() altogether,
            // and then the destructor restores the sink.
            try {
                execute(*parsed.command);
            } catch (const CommandError& e) {
                error = e.what();
            }
        }
        // Lines that do not parse and commands that fail both end the run here, with the same
        // message form and status. report() takes over `place`.
        if (!error.empty()) {
            json_t* place = json_object();
            json_object_set_new(place, "file", jsonText(s.scriptName));
            json_object_set_new(place, "line", json_integer(number));
            s.report("script", where + ": " + error, place);
            return kExitScriptError;
        }
        if (!parsed.command)
            continue;
        s.log.flush();
        // Checking after each command lets the message name the line that caused the trouble, as
        // in "at NAME:3", and stops the script once the game has ended.
        if (const auto status = afterCommand("at " + where + " (" + parsed.command->text + ")"))
            return *status;
    }
    // Frames played on after the script do not pass through afterCommand, so content missing from
    // them is logged but does not end a strict run.
    if (playOn_)
        return s.director().hasEnded() ? std::optional<int>(s.director().exitStatus())
                                       : std::nullopt;
    return kExitDone;
}

// Takes what was collected since the last call and leaves the lists empty, strict or not, so that
// each command answers only for its own findings.
std::optional<int> Runner::afterCommand(const std::string& where) {
    Session& s = *session_;
    std::vector<std::string> missing = std::move(s.missing);
    std::vector<std::string> problems = std::move(s.contentProblems);
    // A moved-from vector is valid but need not be empty, so both are cleared explicitly.
    s.missing.clear();
    s.contentProblems.clear();
    // Comes before the test for the game's end: a command that both misses content and quits the
    // game gives kExitMissingContent in a strict run.
    if (options_.strict && (!missing.empty() || !problems.empty())) {
        s.report("strict", strictFailure(where, missing, problems));
        s.log.flush();
        return kExitMissingContent;
    }
    if (s.director().hasEnded())
        return s.director().exitStatus();
    return std::nullopt;
}

void Runner::execute(const Command& c) {
    Session& s = *session_;
    using engine::TouchPhase;
    // Coordinates lie in pairs, so the index counts numbers and not points: a drag reads its start
    // at 0 and its end at 2. The parser must have supplied both numbers, as nothing is checked
    // here.
    const auto point = [&](std::size_t i) {
        return engine::Vec2{static_cast<float>(c.numbers[i]), static_cast<float>(c.numbers[i + 1])};
    };
    switch (c.op) {
    case Op::Advance:
        // Rounds up to whole frames: 0.6 seconds at an interval of 0.25 is 2.4, so 3 frames run.
        // Taking off 1e-9 absorbs division error, so that 6.000000000000001 gives 6 frames and not
        // 7.
        s.frames(static_cast<long long>(
            std::ceil(c.numbers[0] / s.director().animationInterval() - 1e-9)));
        break;
    case Op::Down:
        s.touch(TouchPhase::Began, point(0));
        break;
    case Op::Move:
        s.touch(TouchPhase::Moved, point(0));
        break;
    case Op::Up:
        s.touch(TouchPhase::Ended, point(0));
        break;
    case Op::Cancel:
        s.touch(TouchPhase::Cancelled, point(0));
        break;
    case Op::Tap:
        s.tap(point(0));
        break;
    case Op::TapNode:
        s.tap(s.centreOf(c.paths[0], "tap-node"));
        break;
    case Op::Drag:
        s.drag(point(0), point(2), c.moves);
        break;
    case Op::DragNode: {
        // Both centres are found before the finger goes down, so an unknown target cannot leave a
        // touch half done. The end point is fixed then and does not follow a target that moves
        // during the drag.
        const engine::Vec2 from = s.centreOf(c.paths[0], "drag-node");
        s.drag(from, s.centreOf(c.paths[1], "drag-node"), c.moves);
        break;
    }
    // With move-node and up-node this spreads one drag over several commands. Only move-node runs
    // frames of its own.
    case Op::DownNode:
        s.touch(TouchPhase::Began, s.centreOf(c.paths[0], "down-node"));
        break;
    case Op::MoveNode:
        s.wiggle(s.centreOf(c.paths[0], "move-node"), c.moves);
        break;
    case Op::UpNode:
        s.touch(TouchPhase::Ended, s.centreOf(c.paths[0], "up-node"));
        break;
    case Op::WaitNetwork:
        // Without a number the wait is at most 10 seconds of real time.
        s.waitNetwork(c.numbers.empty() ? 10.0 : c.numbers[0]);
        break;
    case Op::Key:
        s.director().dispatchKeyReleased(c.key);
        break;
    case Op::Background:
        s.app->applicationDidEnterBackground();
        break;
    case Op::Foreground:
        s.app->applicationWillEnterForeground();
        break;
    case Op::Java:
        // The handler comes from outside, which keeps the runner free of the game. Without one,
        // the command stops the run as a script error.
        if (!java_)
            throw CommandError("java: the message bridge is not part of this build");
        java_(c.name, c.json);
        break;
    case Op::DumpTree:
        s.dumpTree(c.paths);
        break;
    case Op::DumpSettings:
        s.dumpSettings();
        break;
    }
}

} // namespace host
