#pragma once

#include <filesystem>
#include <string>

namespace duskmire::testing_support {

// A private virtual X server for one test, with the environment that every program started
// from the test inherits: DISPLAY, Mesa's software Vulkan driver, and the validation layer
// logging every error and warning into `validation_log()`. Ends the server it started.
class XvfbSession {
public:
    // Synchronisation validation doubles the layer's cost per command; the throughput test
    // runs with the core checks only.
    enum class Validation { Full, CoreChecks };

    XvfbSession(int width, int height, Validation validation = Validation::Full);
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    const std::string& display() const { return display_; }
    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path validation_log() const { return directory_ / "validation.log"; }
    // The validation errors and warnings written so far (empty when there were none).
    std::string validation_messages() const;
    // Whether a program started under this server ran with the validation layer.
    bool validation_active() const;

private:
    int pid_ = -1;
    std::string display_;
    std::filesystem::path directory_;
};

// The folder the programs run in (it holds sprites/ and fonts/), beside the test programs.
std::filesystem::path run_directory();

// The whole content of a file, empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace duskmire::testing_support
