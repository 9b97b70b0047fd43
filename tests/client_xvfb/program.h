#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace duskmire::testing_support {

// Changes to the environment a program inherits: a variable set to a value, or removed.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A program started by a test in a folder of its own, its standard output and error going to
// "stdout.txt" and "stderr.txt" there. Killed at the end if it is still running.
class Program {
public:
    Program(const std::filesystem::path& executable, const std::filesystem::path& directory,
            const EnvironmentChanges& environment = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    std::string out() const;
    std::string err() const;

    // Waits until the standard output holds `text`; false on timeout or exit.
    bool wait_for_output(const std::string& text, std::chrono::seconds timeout);
    // The exit code once the program has ended within `timeout`; none otherwise.
    std::optional<int> wait_for_exit(std::chrono::seconds timeout);

private:
    bool poll_exit();

    std::filesystem::path directory_;
    pid_t pid_ = -1;
    std::optional<int> exit_code_;
};

// A folder under `parent` that holds links to the run folder's sprites/ and fonts/.
std::filesystem::path make_run_folder(const std::filesystem::path& parent);

}  // namespace duskmire::testing_support
