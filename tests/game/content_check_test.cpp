// SPDX-License-Identifier: MIT
// plumtwiggle-sim --check-content and --room-needs on copies of the demo pack: each damage is
// named once, with its file, its place and what was expected, and nothing else is. (ctest's
// RunnerChecksTheContent checks the pack as it is.)

#include "ChildCommand.h"
#include "TempDir.h"
#include "engine/Content.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <jansson.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the simulator program as a child process on damaged copies of the demo content and compares
// its exit status, output and error text. Each test gets a temporary folder, into which the pack
// is copied on first use; the test then edits files there and starts the program, whose output
// goes to files in the same folder and is read back. All damage has to be done before the run that
// should report it. Reports are compared as whole lists, so an extra line fails as surely as a
// lost one.
struct Finished {
    // Stays -1 when the child could not be started or was ended by a signal, a value no normal
    // exit gives.
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened gives empty text.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The newline that ends the last line adds no empty entry, and empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ContentCheck : public ::testing::Test {
protected:
    // The demo pack, copied for the test to damage.
    const fs::path& pack() {
        // Copied only while the folder is absent: tests and `damage` call this again and again,
        // and another copy would undo or collide with the earlier changes.
        if (!fs::exists(pack_))
            fs::copy(PT_CONTENT_DIR, pack_, fs::copy_options::recursive);
        return pack_;
    }

    // Rewrites the JSON document `file` of the pack copy after `change`.
    void damage(const std::string& file, const std::function<void(json_t*)>& change) {
        const fs::path path = pack() / file;
        json_error_t error;
        json_t* document = json_load_file(path.c_str(), 0, &error);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(document, nullptr) << file << ": " << error.text;
        // The document still belongs to `damage`, which writes and frees it afterwards, so
        // `change` edits it in place and must not release it.
        change(document);
        ASSERT_EQ(json_dump_file(document, path.c_str(), JSON_INDENT(1)), 0) << file;
        json_decref(document);
    }

    Finished runSim(std::vector<std::string> args) {
        const fs::path out = folder_.path() / "stdout", err = folder_.path() / "stderr";
        // `argv` points into the strings of `command`, which therefore has to live until the exec.
        // Both are built before the fork, so the child has nothing left to allocate.
        std::vector<std::string> command = testing_support::childCommand(PT_SIM_BINARY, args);
        std::vector<char*> argv = testing_support::argvOf(command);
        const pid_t pid = fork();
        if (pid == 0) {
            const int fds[] = {open("/dev/null", O_RDONLY),
                               open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                               open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
            // Puts the three files onto descriptors 0, 1 and 2 in that order. On failure the child
            // leaves through `_exit`, which does not flush the test program's copied buffers or
            // run its cleanup; otherwise a second copy of the test would carry on.
            for (int i = 0; i < 3; ++i)
                if (fds[i] < 0 || dup2(fds[i], i) < 0)
                    _exit(127);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        Finished f;
        // The output goes to files, not pipes, so waiting before reading cannot block the child.
        // Opening with O_TRUNC lets one test run the program twice without mixing the outputs.
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            f.status = WEXITSTATUS(status);
        f.out = readAll(out);
        f.err = readAll(err);
        return f;
    }

    testing_support::TempDir folder_{"pt-check"};
    // Built from `folder_`, so it must stay declared after it.
    const fs::path pack_ = folder_.path() / "content";
};

// Looks at direct children only and returns the first match, still owned by the document, or null
// when there is none.
json_t* childNamed(json_t* node, const char* name) {
    std::size_t i;
    json_t* child;
    json_array_foreach(json_object_get(node, "children"), i, child) {
        if (json_is_string(json_object_get(child, "name")) &&
            std::string(json_string_value(json_object_get(child, "name"))) == name)
            return child;
    }
    return nullptr;
}

TEST_F(ContentCheck, EachDamageIsNamedOnceAndNothingElse) {
    damage("scenes/level1.csb", [](json_t* doc) {
        json_t* root = json_object_get(doc, "root");
        json_object_set_new(childNamed(root, "wall"), "positon", json_pack("[i,i]", 1, 2));
        // The room's character: its creation looks for it.
        json_t* children = json_object_get(root, "children");
        // The name is looked up anew on each pass. Once the child is removed the lookup gives
        // null, which equals no remaining element, so nothing else is taken out.
        for (std::size_t i = 0; i < json_array_size(children); ++i)
            if (json_array_get(children, i) == childNamed(root, "girl"))
                json_array_remove(children, i);
    });
    damage("particles/star.plist",
           [](json_t* doc) { json_object_set_new(doc, "life", json_string("long")); });
    damage("scenes/level2.csb", [](json_t* doc) {
        json_object_set_new(childNamed(json_object_get(doc, "root"), "dummyCrack"), "opacity",
                            json_integer(300));
    });
    damage("scenes/level3_Btns.csb", [](json_t* doc) {
        json_t* keys = json_object_get(
            json_array_get(json_object_get(json_object_get(doc, "timeline"), "tracks"), 0), "keys");
        json_object_set_new(json_array_get(keys, 0), "frame", json_integer(-5));
    });
    // Only the eight signature bytes of a PNG remain, so the picture is recognised but its header
    // is cut off. The temporary stream closes at the end of the statement, before the program
    // runs.
    std::ofstream(pack() / "level1/bg.png", std::ios::binary) << "\x89PNG\r\n\x1a\n";

    const Finished f = runSim({"--check-content", "--content", pack().string()});
    EXPECT_EQ(f.status, 3) << f.out << f.err;
    std::string firstTrack;
    {
        // The report names the track's node, so the name is taken from the pack itself; the
        // expected line then follows the demo content. It is copied into a string before the
        // document is freed.
        json_t* doc = json_load_file((pack() / "scenes/level3_Btns.csb").c_str(), 0, nullptr);
        ASSERT_NE(doc, nullptr);
        firstTrack = json_string_value(json_object_get(
            json_array_get(json_object_get(json_object_get(doc, "timeline"), "tracks"), 0),
            "node"));
        json_decref(doc);
    }
    const std::vector<std::string> expected{
        "level1/bg.png: picture header: truncated PNG file (expected a PNG picture of at most "
        "4096 x 4096 points)",
        "particles/star.plist: particle: \"life\" must be a number from 0 to 60",
        "level1.csb: root > \"wall\": unknown key \"positon\"",
        "level2.csb: root > \"dummyCrack\": \"opacity\" must be an integer from 0 to 255",
        "level3_Btns.csb: timeline > tracks #0 (\"" + firstTrack +
            "\") > keys #0: expected {\"frame\": a frame from 0, \"value\": [x, y]}",
        "missing node \"room 1 (level1.csb), characters: girl\" (screen room 1)",
    };
    EXPECT_EQ(linesOf(f.out), expected);
    EXPECT_EQ(f.err, "plumtwiggle-sim: 6 content problems in " + pack().string() + "\n");
}

// Files past the bounds and links out of the pack are listed with their names; a link that
// stays in the pack is not. A strict run that meets one fails.
TEST_F(ContentCheck, FilesPastTheBoundsAndLinksOutOfThePackAreNamed) {
    const fs::path outside = folder_.path() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "notes.txt") << "private\n";
    std::ofstream(pack() / "scenes/huge.csb") << "{}";
    fs::resize_file(pack() / "scenes/huge.csb", engine::kMaxContentFileBytes + 1); // sparse
    {
        std::ofstream crowd(pack() / "scenes/crowd.csb");
        crowd << R"({"root": {"children": [{})";
        // Starts at 1 because the first child is already written. That makes 10000 children, and
        // the root is one node more than the limit.
        for (std::size_t i = 1; i < engine::kMaxSceneNodes; ++i)
            crowd << ",{}";
        crowd << "]}}";
    }
    fs::create_symlink(outside / "notes.txt", pack() / "misc/notes.png");
    fs::create_symlink(outside / "notes.txt", pack() / "particles/notes.plist");
    // A relative target is resolved from the link's own folder, so this leads to a scene inside
    // the pack and must not appear in the list.
    fs::create_symlink("mainMenu.csb", pack() / "scenes/menuAgain.csb");

    const Finished f = runSim({"--check-content", "--content", pack().string()});
    EXPECT_EQ(f.status, 3) << f.out << f.err;
    // The report gives the resolved path, so the expected text resolves the folder too, in case
    // the temporary folder is itself reached through a link.
    const std::string linkedOut = "file: resolves to " + fs::canonical(outside).string() +
                                  "/notes.txt, outside the content folder (expected a file "
                                  "inside the content folder or the writable folder)";
    const std::vector<std::string> expected{
        "notes.png: " + linkedOut,
        "particles/notes.plist: " + linkedOut,
        "crowd.csb: root: more than 10000 nodes (expected at most 10000 in a scene)",
        "huge.csb: file: 4194305 bytes (expected at most 4194304 bytes, 4 MiB)",
    };
    EXPECT_EQ(linesOf(f.out), expected);
    EXPECT_EQ(f.out.find("private"), std::string::npos) << "nothing of the file outside is read";

    // The kitchen's background linked out: the strict run fails on it with the name.
    fs::remove(pack() / "level1/bg.png");
    fs::create_symlink(outside / "notes.txt", pack() / "level1/bg.png");
    const fs::path script = folder_.path() / "script.txt";
    std::ofstream(script) << "advance 1\n";
    const Finished strict = runSim({"--strict", "--room", "1", "--script", script.string(), "--log",
                                    "-", "--content", pack().string()});
    EXPECT_EQ(strict.status, 3) << strict.err;
    EXPECT_NE(strict.err.find("level1/bg.png: " + linkedOut), std::string::npos) << strict.err;
    EXPECT_EQ(strict.err.find("missing: picture \"level1/bg.png\""), std::string::npos)
        << "the file is there";
}

// What each room's table names, from the game itself, with the problems its checks met.
TEST_F(ContentCheck, RoomNeedsComeFromTheRoomsTables) {
    damage("scenes/level4.csb", [](json_t* doc) {
        json_t* children = json_object_get(json_object_get(doc, "root"), "children");
        for (std::size_t i = 0; i < json_array_size(children); ++i)
            if (json_array_get(children, i) == childNamed(json_object_get(doc, "root"), "clock"))
                json_array_remove(children, i);
    });
    const Finished f = runSim({"--room-needs", "--content", pack().string()});
    EXPECT_EQ(f.status, 3) << f.err;
    json_error_t error;
    json_t* doc = json_loads(f.out.c_str(), 0, &error);
    ASSERT_NE(doc, nullptr) << error.text << "\n" << f.out;
    json_t* rooms = json_object_get(doc, "rooms");
    ASSERT_EQ(json_array_size(rooms), 4u);
    const char* scenes[] = {"level1.csb", "level2.csb", "level3.csb", "level4.csb"};
    for (std::size_t i = 0; i < 4; ++i) {
        json_t* room = json_array_get(rooms, i);
        EXPECT_EQ(json_integer_value(json_object_get(room, "room")),
                  static_cast<json_int_t>(i + 1));
        EXPECT_STREQ(json_string_value(json_object_get(room, "scene")), scenes[i]);
        // Lower bounds only, so the lists may grow with the rooms without breaking this.
        EXPECT_GT(json_array_size(json_object_get(room, "nodes")), 20u);
        EXPECT_GT(json_array_size(json_object_get(room, "animations")), 5u);
        EXPECT_GT(json_array_size(json_object_get(room, "particles")), 3u);
    }
    bool clockNeeded = false;
    std::size_t k;
    json_t* name;
    json_array_foreach(json_object_get(json_array_get(rooms, 3), "nodes"), k, name) {
        clockNeeded = clockNeeded || std::string(json_string_value(name)) == "clock/needle1";
    }
    EXPECT_TRUE(clockNeeded) << "what the table names, whether the file has it or not";
    // One removed node gives two problems: the room's table names the two needles under the clock,
    // not the clock itself, and each path is reported separately.
    std::vector<std::string> problems;
    json_array_foreach(json_object_get(doc, "problems"), k, name) {
        problems.push_back(json_string_value(name));
    }
    EXPECT_EQ(problems,
              (std::vector<std::string>{
                  "missing node \"room 4 (level4.csb), entry: clock/needle1\" (room 4)",
                  "missing node \"room 4 (level4.csb), entry: clock/needle2\" (room 4)"}));
    // The rooms, names and strings read above all belong to this document, so it is released last.
    json_decref(doc);
}

} // namespace
