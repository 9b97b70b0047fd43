/*
 * Starts an Xvfb server in a child process, learns its display number through a pipe and points
 * the test process's environment at it. Programs forked later inherit that environment, so the
 * session has to exist before they start. The validation layer is steered by a settings file in
 * the session's temporary directory and logs there too; the query methods read that log afresh on
 * each call. The destructor ends the server and deletes the directory, so logs must be read before
 * then.
 */
#include "client_xvfb/xvfb_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace duskmire::testing_support {
namespace {

// mkdtemp replaces the X's in place, so the string it is given comes back as the real path.
std::filesystem::path make_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "duskmire-xvfb-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// Reads the display number that Xvfb writes once it accepts connections.
std::string read_display_number(int fd) {
    std::string number;
    char c = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const ssize_t n = read(fd, &c, 1);
        if (n == 1) {
            if (c == '\n') return number;
            number += c;
        } else if (n == 0) {
            // End of file: no write end of the pipe is open any more, so no number can follow.
            break;
        }
    }
    throw std::runtime_error("Xvfb did not report its display");
}

}  // namespace

XvfbSession::XvfbSession(int width, int height, Validation validation)
    : directory_(make_directory()) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The server gets the pipe's write end by number; a descriptor made by pipe() stays open
    // across exec.
    const std::string display_fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // With -displayfd the server picks a free display itself, so sessions can run side by
        // side. -noreset keeps it from resetting when its last client leaves, as happens between
        // screenshots.
        execlp("Xvfb", "Xvfb", "-displayfd", display_fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's copy of the write end must go, or a server that dies early would never show as
    // end of file and the read would block.
    close(fds[1]);
    display_ = ":" + read_display_number(fds[0]);
    close(fds[0]);

    std::ofstream settings(directory_ / "vk_layer_settings.txt");
    settings << "khronos_validation.report_flags = error,warn,perf,info\n"
             << "khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG\n"
             << "khronos_validation.log_filename = " << validation_log().string() << "\n";
    if (validation == Validation::Full) {
        settings << "khronos_validation.enables = "
                    "VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT\n";
    }
    settings.close();
    // These change the test process itself and stay set after the session ends; a later session
    // overwrites them.
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
    setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
    setenv("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation", 1);
    setenv("VK_LAYER_SETTINGS_PATH", (directory_ / "vk_layer_settings.txt").c_str(), 1);
}

XvfbSession::~XvfbSession() {
    if (pid_ > 0) {
        // SIGTERM lets the server clean up after itself, and the wait makes sure that it is gone
        // before its directory is.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    // Symbolic links are removed without being followed, so the linked sprites and fonts survive.
    // The error code overload keeps the destructor from throwing.
    std::filesystem::remove_all(directory_, ignored);
}

// Every message starts a line with its id and "(SEVERITY / TYPE)"; information lines are no
// faults. A message's detail lines follow it, indented.
std::string XvfbSession::validation_messages() const {
    std::istringstream report(read_file(validation_log()));
    std::string messages;
    bool in_message = false;
    for (std::string line; std::getline(report, line);) {
        // Indented and empty lines leave in_message as it is, so details share the fate of the
        // message above them.
        const bool starts = !line.empty() && line[0] != ' ';
        if (starts) {
            in_message = line.find("(ERROR") != std::string::npos ||
                         line.find("(WARN") != std::string::npos;
        }
        if (in_message) messages += line + "\n";
    }
    return messages;
}

bool XvfbSession::validation_active() const {
    return read_file(validation_log()).find("Khronos Validation Layer Active") != std::string::npos;
}

std::filesystem::path run_directory() {
    // Goes two levels up from the running executable: /build/tests/some_test gives /build/run.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "run";
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace duskmire::testing_support
