// SPDX-License-Identifier: MIT
#pragma once
// One of the build's programs started by a test and left running: its standard input a pipe the
// test writes (kept open, so a runner reading its script from it plays on), its standard output
// and error files the test reads. Killed if it still runs when the test lets go of it.

#include "ChildCommand.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_support {

class ChildProcess {
public:
    // Starts `program` with `args`; `input` is in its standard input before it starts, and
    // `files` starts the names of the files its output goes to ("<files>.out", "<files>.err").
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& files, const std::string& input = "")
        : out_(files + ".out"), err_(files + ".err") {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe for " + program);
        input_ = pipe[1];
        if (!input.empty())
            send(input);
        const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::vector<std::string> command = childCommand(program, args);
        std::vector<char*> argv = argvOf(command);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out, 1);
        posix_spawn_file_actions_adddup2(&actions, err, 2);
        const int rc = out < 0 || err < 0
                           ? EBADF
                           : posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        for (int fd : {pipe[0], out, err})
            if (fd >= 0)
                ::close(fd);
        if (rc != 0) {
            closeInput();
            pid_ = -1;
            throw std::runtime_error("cannot start " + program);
        }
    }
    ~ChildProcess() {
        closeInput();
        kill();
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Writes to its standard input; a child that has gone takes nothing (and no SIGPIPE).
    void send(const std::string& text) {
        sigset_t pipeSignal, previous;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
        const ssize_t written = ::write(input_, text.data(), text.size());
        if (written < 0 && errno == EPIPE) {
            const timespec now{};
            sigtimedwait(&pipeSignal, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    // The end of its script.
    void closeInput() {
        if (input_ >= 0)
            ::close(input_);
        input_ = -1;
    }

    // Waits until its standard output holds `needle` or it has ended; true when it holds it.
    bool waitForOutput(const std::string& needle,
                       std::chrono::seconds limit = std::chrono::seconds(120)) {
        const auto giveUp = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < giveUp) {
            const bool ended = poll().has_value();
            if (output().find(needle) != std::string::npos)
                return true;
            if (ended)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Its exit status once it has ended (-1 when a signal ended it), nothing while it runs.
    std::optional<int> poll() {
        if (!status_ && pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return status_;
    }
    // Waits for its end (a runner's script ends with its input).
    int wait() {
        if (!status_ && pid_ > 0) {
            int status = 0;
            status_ =
                ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return *status_;
    }
    // Ends it as the system would end a hung or crashed game: SIGKILL, no clean-up.
    void kill() {
        if (!poll() && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }

    std::string output() const { return readAll(out_); }
    std::string errors() const { return readAll(err_); }

private:
    static std::string readAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string out_, err_;
    int input_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

} // namespace testing_support
