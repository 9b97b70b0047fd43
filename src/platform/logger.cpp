/*
 * Sets up the global spdlog logger and the line format that its terminal and file sinks share. A
 * log call passes the logger's level, then each sink formats the line for itself; the terminal
 * sink also uses the colour range that the formatter leaves in the message. Installation must come
 * before lines are expected in the file, and until then log_error_line returns false so that its
 * caller can print the message itself.
 */
#include "platform/logger.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

#include <spdlog/details/os.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>

#include "platform/fatal.h"

namespace duskmire {
namespace {

constexpr std::string_view kLoggerName = "duskmire";

std::string_view level_name(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace: return "TRACE";
        case spdlog::level::debug: return "DEBUG";
        case spdlog::level::info: return "INFO";
        case spdlog::level::warn: return "WARN";
        // Critical shares the ERROR label, and the terminal sink sends both to standard error.
        case spdlog::level::err:
        case spdlog::level::critical: return "ERROR";
        default: return "";
    }
}

std::string_view level_colour(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace: return "\033[37m";
        case spdlog::level::debug: return "\033[36m";
        case spdlog::level::info: return "\033[34m";
        case spdlog::level::warn: return "\033[33m";
        default: return "\033[31m";
    }
}

// The base class holds its mutex around sink_it_ and flush_, so the separate writes of one
// coloured line are not mixed with another thread's line from this sink.
class TerminalSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    TerminalSink()
        : colour_out_(wants_colour(stdout)), colour_err_(wants_colour(stderr)) {
        set_formatter(std::make_unique<LineFormatter>());
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        // Must run before the range is read below, because formatting is what sets it.
        formatter_->format(msg, line);
        const bool is_error = msg.level >= spdlog::level::err;
        FILE* stream = is_error ? stderr : stdout;
        const bool colour = is_error ? colour_err_ : colour_out_;
        const std::string_view text(line.data(), line.size());
        if (colour && msg.color_range_end > msg.color_range_start) {
            const std::string_view reset = "\033[0m";
            const std::string_view colour_code = level_colour(msg.level);
            write(stream, text.substr(0, msg.color_range_start));
            write(stream, colour_code);
            write(stream, text.substr(msg.color_range_start,
                                      msg.color_range_end - msg.color_range_start));
            write(stream, reset);
            write(stream, text.substr(msg.color_range_end));
        } else {
            write(stream, text);
        }
        std::fflush(stream);
    }

    void flush_() override {
        std::fflush(stdout);
        std::fflush(stderr);
    }

private:
    static bool wants_colour(FILE* stream) {
        return spdlog::details::os::in_terminal(stream) && spdlog::details::os::is_color_terminal();
    }
    static void write(FILE* stream, std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stream);
    }

    bool colour_out_;
    bool colour_err_;
};

// Expects 0 to 99; 7 becomes "07".
void append_two_digits(spdlog::memory_buf_t& dest, int value) {
    dest.push_back(static_cast<char>('0' + value / 10));
    dest.push_back(static_cast<char>('0' + value % 10));
}

void append(spdlog::memory_buf_t& dest, std::string_view text) {
    dest.append(text.data(), text.data() + text.size());
}

}  // namespace

void LineFormatter::format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(msg.time);
    const std::tm utc = spdlog::details::os::gmtime(seconds);
    append_two_digits(dest, utc.tm_hour);
    dest.push_back(':');
    append_two_digits(dest, utc.tm_min);
    dest.push_back(':');
    append_two_digits(dest, utc.tm_sec);
    dest.push_back(' ');
    // The range is counted in bytes from the start of dest, which the terminal sink passes in
    // empty: for an INFO line it runs from 9, after "HH:MM:SS ", to 15. The message is const, but
    // spdlog declares these two fields mutable.
    msg.color_range_start = dest.size();
    dest.push_back('[');
    append(dest, level_name(msg.level));
    dest.push_back(']');
    msg.color_range_end = dest.size();
    dest.push_back(' ');
    dest.append(msg.payload.begin(), msg.payload.end());
    append(dest, spdlog::details::os::default_eol);
}

std::unique_ptr<spdlog::formatter> LineFormatter::clone() const {
    // The formatter has no state, so a new one is as good as a copy.
    return std::make_unique<LineFormatter>();
}

std::shared_ptr<spdlog::sinks::sink> make_terminal_sink() {
    auto sink = std::make_shared<TerminalSink>();
    sink->set_level(spdlog::level::info);
    return sink;
}

void install_logger(const std::string& file_path) {
    // The registry is the only record of an installation. On this path fatal still reports through
    // the logger already there; the failures below come before registration and go straight to
    // standard error.
    if (spdlog::get(std::string(kLoggerName)) != nullptr) fatal("Could not setup combined logger");

    // Opened here first for the system's reason when it cannot be; the sink then opens it
    // again, emptied as well.
    errno = 0;
    std::FILE* probe = std::fopen(file_path.c_str(), "wb");
    // The reason is taken from errno before log_file_fault runs, whose path calls could change it.
    if (probe == nullptr) fatal(log_file_fault(file_path, std::strerror(errno)));
    std::fclose(probe);

    auto terminal = make_terminal_sink();
    std::shared_ptr<spdlog::sinks::sink> file;
    try {
        file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file_path, /*truncate=*/true);
    } catch (const spdlog::spdlog_ex& error) {
        fatal(log_file_fault(file_path, error.what()));
    }
    file->set_formatter(std::make_unique<LineFormatter>());
    file->set_level(spdlog::level::info);

    auto logger = std::make_shared<spdlog::logger>(
        std::string(kLoggerName), spdlog::sinks_init_list{terminal, file});
    logger->set_level(spdlog::level::info);
    // Every line that passes the Info level is flushed at once, so an abort right after it does
    // not lose it.
    logger->flush_on(spdlog::level::info);
    // Registration lets log_error_line find the logger by name, and making it the default routes
    // log_info to it.
    spdlog::register_logger(logger);
    spdlog::set_default_logger(logger);
}

std::string log_file_fault(const std::string& file_path, const std::string& reason) {
    std::error_code ignored;
    // The overload with an error code does not throw a filesystem error; should it fail, the
    // folder part stays empty. For "logs/a.log" run in /work the folder is /work/logs and the name
    // a.log.
    const std::filesystem::path folder =
        std::filesystem::absolute(std::filesystem::path(file_path), ignored).parent_path();
    return std::filesystem::path(file_path).filename().string() + " cannot be written in " +
           folder.string() + ": " + reason;
}

bool log_error_line(std::string_view message) {
    const std::shared_ptr<spdlog::logger> logger = spdlog::get(std::string(kLoggerName));
    if (logger == nullptr) return false;
    // Passed as an argument, not as the format, so braces in the message are printed as they are.
    logger->error("{}", message);
    logger->flush();
    return true;
}

}  // namespace duskmire
