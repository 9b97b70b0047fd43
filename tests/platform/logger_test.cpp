/*
 * Checks the line format directly and the sinks through captured output and files. format_line
 * feeds LineFormatter a hand-built message, so time and level are known exactly. Calls to
 * install_logger and fatal run in a child process, which keeps the parent's default logger as it
 * was; the parent then reads the file that the child left.
 */
#include "platform/logger.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include "platform/fatal.h"

namespace duskmire {
namespace {

using ::testing::MatchesRegex;

// Returns the whole line, newline included. The formatter stores the colour range in the message
// as it writes, so the range can be read only after format. Either pointer may be null if the
// caller does not want it.
std::string format_line(spdlog::level::level_enum level, std::string_view text,
                        spdlog::log_clock::time_point time, size_t* colour_start = nullptr,
                        size_t* colour_end = nullptr) {
    spdlog::details::log_msg msg(time, spdlog::source_loc{}, "duskmire", level, text);
    spdlog::memory_buf_t buffer;
    LineFormatter().format(msg, buffer);
    if (colour_start) *colour_start = msg.color_range_start;
    if (colour_end) *colour_end = msg.color_range_end;
    return std::string(buffer.data(), buffer.size());
}

TEST(LoggerTest, LineIsUtcTimeLevelAndMessage) {
    // 1970-01-01 09:05:03 UTC
    const auto time = spdlog::log_clock::time_point(std::chrono::seconds(9 * 3600 + 5 * 60 + 3));
    size_t start = 0;
    size_t end = 0;
    EXPECT_EQ(format_line(spdlog::level::info, "Avg Engine: 1.5 ms", time, &start, &end),
              "09:05:03 [INFO] Avg Engine: 1.5 ms\n");
    // The time and its space fill offsets 0 to 8 and "[INFO]" takes the next six, so the range
    // ends just before 15.
    EXPECT_EQ(start, 9u);  // only "[INFO]" is coloured
    EXPECT_EQ(end, 15u);
}

TEST(LoggerTest, LevelNames) {
    const auto time = spdlog::log_clock::time_point(std::chrono::hours(23));
    const std::pair<spdlog::level::level_enum, const char*> cases[] = {
        {spdlog::level::err, "23:00:00 [ERROR] x\n"},  {spdlog::level::warn, "23:00:00 [WARN] x\n"},
        {spdlog::level::info, "23:00:00 [INFO] x\n"},  {spdlog::level::debug, "23:00:00 [DEBUG] x\n"},
        {spdlog::level::trace, "23:00:00 [TRACE] x\n"},
    };
    for (const auto& [level, expected] : cases) EXPECT_EQ(format_line(level, "x", time), expected);
}

TEST(LoggerTest, TerminalSinkSendsErrorsToStandardErrorWithoutColourWhenRedirected) {
    // The sink exists before the capture starts. The capture redirects the underlying file
    // descriptors, so later writes still end up in it.
    auto logger = std::make_shared<spdlog::logger>("terminal-test", make_terminal_sink());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    logger->info("to stdout");
    logger->error("to stderr");
    // A new spdlog logger starts at info level, which drops this line. The patterns below must
    // match the whole output, so a stray line or a colour code in either stream would fail them.
    logger->debug("filtered");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(out, MatchesRegex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9] \\[INFO\\] to stdout\n"));
    EXPECT_THAT(err, MatchesRegex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9] \\[ERROR\\] to stderr\n"));
}

TEST(LoggerDeathTest, FileIsEmptiedAtStartAndHoldsOnlyThisRun) {
    const auto path = std::filesystem::temp_directory_path() / "duskmire-logger-test.log";
    {
        // The scope closes the stream, which puts the old line on disk before the child opens the
        // file.
        std::ofstream old(path);
        old << "a line of an earlier run\n";
    }
    EXPECT_EXIT(
        {
            install_logger(path.string());
            log_info(log_target::client, "Gen took: {}ms", 12);
            spdlog::shutdown();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    // The child has ended by now, so the file is complete. The pattern must match all of it, which
    // rules out the old line.
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_THAT(content.str(),
                MatchesRegex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9] \\[INFO\\] Gen took: 12ms\n"));
    std::filesystem::remove(path);
}

// The reason the program stopped is the last line of the log file, and still goes to
// standard error.
TEST(LoggerDeathTest, FatalErrorIsTheLogFilesLastLine) {
    const auto path = std::filesystem::temp_directory_path() / "duskmire-logger-fatal.log";
    // There is no shutdown call here, so the file check below passes only if both lines reach the
    // file before the process dies. The pattern may match anywhere in standard error, which allows
    // for a time in front.
    EXPECT_DEATH(
        {
            install_logger(path.string());
            log_info(log_target::client, "Target FPS: {}", 60);
            fatal("Could not load texture file sprites/dirt-1.png: No such file or directory");
        },
        "\\[ERROR\\] Could not load texture file sprites/dirt-1.png: No such file or directory\n");
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_THAT(content.str(),
                MatchesRegex("[0-9:]{8} \\[INFO\\] Target FPS: 60\n"
                             "[0-9:]{8} \\[ERROR\\] Could not load texture file "
                             "sprites/dirt-1.png: No such file or directory\n"));
    std::filesystem::remove(path);
}

TEST(LoggerDeathTest, SecondInstallationIsFatal) {
    const auto path = std::filesystem::temp_directory_path() / "duskmire-logger-twice.log";
    // Both installations belong in the child: in the parent they would leave a replaced logger
    // behind for later tests.
    EXPECT_DEATH(
        {
            install_logger(path.string());
            install_logger(path.string());
        },
        "Could not setup combined logger");
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace duskmire
