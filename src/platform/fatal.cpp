#include "platform/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "platform/logger.h"

namespace duskmire {

// Once the logger is installed the message is an Error line, which reaches standard error and
// the log file alike: a user reading the log sees why the program stopped.
void fatal(std::string_view message) {
    if (!log_error_line(message)) {
        std::fwrite(message.data(), 1, message.size(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    std::abort();
}

}  // namespace duskmire
