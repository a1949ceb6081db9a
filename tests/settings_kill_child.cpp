// SPDX-License-Identifier: MIT
// Writes settings until it is killed, for the kill harness in settings_kill_test.cpp.
// Usage: settings_kill_child <directory/> <first sequence number>
//
// Protocol on stdout, one line per write(2) so a kill never leaves half a line:
//   R                          the store is open
//   W <seq> <key> <type> <v>   about to write
//   A <seq>                    the write returned true
//   F <seq>                    the write returned false (the child then exits with 3)
//   L <text>                   a log line from the engine

#include "engine/Log.h"
#include "engine/Settings.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void emit(std::string line) {
    line += '\n';
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            std::_Exit(4); // the harness went away
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    engine::setPlatformLog([](std::string_view text) {
        std::string line = "L " + std::string(text);
        for (char& c : line)
            c = c == '\n' ? ' ' : c;
        emit(line);
    });
    engine::Settings settings(argv[1]);
    emit("R");

    for (long long seq = std::atoll(argv[2]);; ++seq) {
        // Mostly ints over many keys, some strings long enough to need overflow pages, and
        // bools that flip on every write so a lost write always shows.
        const int kind = static_cast<int>(seq % 10);
        std::string key;
        bool ok = false;
        if (kind < 7) {
            key = "k" + std::to_string(seq % 50);
            const auto value = static_cast<std::int32_t>(seq);
            emit("W " + std::to_string(seq) + " " + key + " int " + std::to_string(value));
            ok = settings.setInt(key, value);
        } else if (kind < 9) {
            key = "s" + std::to_string(seq % 7);
            const std::string value = "v" + std::to_string(seq) + ":" +
                                      std::string(static_cast<std::size_t>(seq * 131 % 1500),
                                                  static_cast<char>('a' + seq % 26));
            emit("W " + std::to_string(seq) + " " + key + " string " + value);
            ok = settings.setString(key, value);
        } else {
            key = "b" + std::to_string(seq % 3);
            const bool value = seq / 10 % 2 == 1;
            emit("W " + std::to_string(seq) + " " + key + " bool " + (value ? "true" : "false"));
            ok = settings.setBool(key, value);
        }
        emit((ok ? "A " : "F ") + std::to_string(seq));
        if (!ok)
            return 3;
    }
}
