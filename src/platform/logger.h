#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <spdlog/formatter.h>
#include <spdlog/spdlog.h>

namespace duskmire {

// Log targets name the module a line comes from. They are kept with each call but not printed.
namespace log_target {
inline constexpr std::string_view client = "duskmire::client";
inline constexpr std::string_view renderer = "duskmire::renderer_vulkan::vulkan_renderer";
inline constexpr std::string_view perf = "duskmire::renderer_vulkan::perf";
inline constexpr std::string_view benchmark = "benchmark";
}  // namespace log_target

// Line format of every sink: "HH:MM:SS [LEVEL] message" with the time of day in UTC. Marks the
// "[LEVEL]" part as the colour range for colouring sinks.
class LineFormatter final : public spdlog::formatter {
public:
    void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override;
    std::unique_ptr<spdlog::formatter> clone() const override;
};

// Terminal sink: Error lines and worse to standard error, the others to standard output; on a
// colour terminal only "[LEVEL]" is coloured by level.
std::shared_ptr<spdlog::sinks::sink> make_terminal_sink();

// Installs the one global logger with a terminal sink and a file sink at `file_path` (created
// or emptied), both at Info. A second installation is fatal, and so is a log file that cannot
// be opened (`log_file_fault`).
void install_logger(const std::string& file_path);

// The message for a log file that cannot be written in the working folder:
// "<file> cannot be written in <folder>: <reason>".
std::string log_file_fault(const std::string& file_path, const std::string& reason);

// Writes `message` as an Error line through the installed logger (standard error and the log
// file) and flushes it; false when no logger is installed yet. Used by `fatal`.
bool log_error_line(std::string_view message);

template <class... Args>
void log_info(std::string_view target, spdlog::format_string_t<Args...> format, Args&&... args) {
    (void)target;
    spdlog::info(format, std::forward<Args>(args)...);
}

}  // namespace duskmire
