/*
 * Runs an executable in a child process, with its output going to files in a given folder, and
 * polls for a text or for its end. Both waits go through poll_exit, which reaps the child once and
 * keeps the exit code; the destructor reads that same field to decide whether there is still a
 * process to kill.
 */
#include "client_xvfb/program.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "client_xvfb/xvfb_session.h"

namespace duskmire::testing_support {

using namespace std::chrono_literals;

Program::Program(const std::filesystem::path& executable, const std::filesystem::path& directory,
                 const EnvironmentChanges& environment)
    : directory_(directory) {
    pid_ = fork();
    if (pid_ == 0) {
        for (const auto& [name, value] : environment) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        // The directory changes before the streams are reopened because both file names are
        // relative to it.
        if (chdir(directory.c_str()) != 0) _exit(126);
        if (!freopen("stdout.txt", "w", stdout) || !freopen("stderr.txt", "w", stderr)) _exit(126);
        execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit ends the child without running exit handlers or
        // flushing buffers copied from the test process.
        _exit(127);
    }
}

Program::~Program() {
    // Once the child has been reaped its number may pass to another process, so no signal is sent
    // then.
    if (pid_ > 0 && !exit_code_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::string Program::out() const { return read_file(directory_ / "stdout.txt"); }
std::string Program::err() const { return read_file(directory_ / "stderr.txt"); }

bool Program::wait_for_output(const std::string& text, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (out().find(text) != std::string::npos) return true;
        if (poll_exit()) return false;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

std::optional<int> Program::wait_for_exit(std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll_exit()) return exit_code_;
        std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
}

bool Program::poll_exit() {
    if (exit_code_) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // Death by a signal becomes 128 plus the signal's number, so SIGKILL (9) gives 137.
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }
    return false;
}

std::filesystem::path make_run_folder(const std::filesystem::path& parent) {
    const std::filesystem::path folder = parent / "run";
    std::filesystem::create_directories(folder);
    for (const char* data : {"sprites", "fonts"}) {
        // Throws when the link already exists, so a parent serves for one call.
        std::filesystem::create_directory_symlink(run_directory() / data, folder / data);
    }
    return folder;
}

}  // namespace duskmire::testing_support
