// The programs started where they cannot run: each stops with a message that says first what
// the user must fix, then what failed, and the reason reaches the log file too.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>

#include "client_xvfb/program.h"
#include "client_xvfb/xvfb_session.h"

namespace duskmire {
namespace {

using namespace std::chrono_literals;
using testing_support::EnvironmentChanges;
using testing_support::Program;
using testing_support::read_file;
using testing_support::run_directory;
using testing_support::XvfbSession;

// A fresh folder for one program run.
std::filesystem::path fresh_folder(const XvfbSession& x, const std::string& name) {
    const std::filesystem::path folder = x.directory() / name;
    std::filesystem::create_directories(folder);
    return folder;
}

// Runs `program` in `folder` until it ends; it must fail. Gives its standard error.
std::string failed_run(const std::string& program, const std::filesystem::path& folder,
                       const EnvironmentChanges& environment = {}) {
    Program run(run_directory() / program, folder, environment);
    const std::optional<int> code = run.wait_for_exit(120s);
    EXPECT_TRUE(code.has_value()) << program << " did not stop";
    EXPECT_NE(code.value_or(0), 0) << run.out();
    return run.err();
}

// The last line of a text, without its line break.
std::string last_line(const std::string& text) {
    const std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
    return trimmed.substr(trimmed.rfind('\n') + 1);
}

// Started away from the run folder, the game names the picture it could not read and why; the
// same line ends its log file.
TEST(StartUpMessages, GameAwayFromItsPicturesNamesTheFileInTheTerminalAndTheLog) {
    XvfbSession x(800, 600);
    const std::filesystem::path folder = fresh_folder(x, "elsewhere");
    const std::string err = failed_run("duskmire-client", folder);
    const std::string log = read_file(folder / "client.log");

    const std::regex line(
        "[0-9:]{8} \\[ERROR\\] Could not load texture file sprites/[a-z0-9-]+\\.png: "
        "No such file or directory");
    EXPECT_TRUE(std::regex_search(err, line)) << err;
    EXPECT_TRUE(std::regex_match(last_line(log), line)) << log;
    EXPECT_NE(log.find("[INFO] Using device: "), std::string::npos) << log;
}

// A folder the benchmark cannot write in: the message is about the log it cannot write, even
// when there is no old log to delete.
TEST(StartUpMessages, BenchmarkInAReadOnlyFolderSaysItsLogCannotBeWrittenThere) {
    XvfbSession x(800, 600);
    const std::filesystem::path outer = fresh_folder(x, "benchmark");
    const std::filesystem::path folder = outer / "read-only";
    std::filesystem::create_directories(folder);
    // A read-only mount of the folder in a namespace of the run's own; without namespaces a
    // folder without write permission (which binds everyone but root).
    std::string wrapper = "#!/bin/sh\nexec unshare -rm sh -c 'mount --bind \"$0\" \"$0\" && "
                          "mount -o remount,ro,bind \"$0\" && cd \"$0\" && exec \"$1\"' ";
    std::string reason = "Read-only file system";
    if (std::system("unshare -rm true 2>/dev/null") != 0) {
        if (geteuid() == 0) GTEST_SKIP() << "neither user namespaces nor an unprivileged user";
        chmod(folder.c_str(), 0555);
        wrapper = "#!/bin/sh\ncd \"$0\" && exec \"$1\" ";
        reason = "Permission denied";
    }
    const std::filesystem::path script = outer / "run-read-only.sh";
    std::ofstream(script) << wrapper << folder << ' ' << run_directory() / "benchmark" << '\n';
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    Program run(script, outer);
    const std::optional<int> code = run.wait_for_exit(60s);
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    EXPECT_EQ(run.err(), "benchmark.log cannot be written in " + folder.string() + ": " + reason +
                             "\n");
    chmod(folder.c_str(), 0755);
}

// Without a display, without a Vulkan driver and without a Vulkan device: what is missing
// comes first, the failed step and its own words after.
TEST(StartUpMessages, MissingDisplayDriverOrDeviceIsNamedFirst) {
    XvfbSession x(800, 600);
    const std::string no_icd = (x.directory() / "no-such-driver.json").string();
    struct Case {
        std::string name;
        EnvironmentChanges environment;
        std::string message;
    };
    const Case cases[] = {
        {"no display",
         {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
         "Duskmire needs a graphical display, and none was found. Could not load the Vulkan "
         "library: .+"},
        {"no driver",
         {{"VK_ICD_FILENAMES", no_icd}, {"VK_DRIVER_FILES", no_icd}},
         "No Vulkan driver was found: install the one for your graphics card. Could not load "
         "the Vulkan library: .+"},
        {"no device",
         {{"VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/radeon_icd.x86_64.json"},
          {"VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/radeon_icd.x86_64.json"}},
         "No Vulkan device was found: Duskmire needs a graphics card \\(or a software renderer\\) "
         "with Vulkan\\. (Could not enumerate the physical devices: [A-Za-z]+|No suitable "
         "physical device found)"},
    };
    for (const Case& c : cases) {
        // A driver for hardware this machine lacks: the loader finds it, it finds no device.
        if (c.name == "no device" && !std::filesystem::exists(*c.environment[0].second)) continue;
        const std::filesystem::path folder = testing_support::make_run_folder(x.directory() / c.name);
        const std::string err = failed_run("duskmire-client", folder, c.environment);
        const std::regex line("[0-9:]{8} \\[ERROR\\] " + c.message);
        EXPECT_TRUE(std::regex_search(err, line)) << c.name << ":\n" << err;
        EXPECT_TRUE(std::regex_match(last_line(read_file(folder / "client.log")), line)) << c.name;
    }
}

}  // namespace
}  // namespace duskmire
