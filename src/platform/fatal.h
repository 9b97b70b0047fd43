#pragma once

#include <string_view>

namespace duskmire {

// Stops the program: a broken invariant or an unrecoverable platform failure. Prints the
// message on standard error and aborts; once the logger is installed, as an Error line that
// also goes to the log file.
[[noreturn]] void fatal(std::string_view message);

}  // namespace duskmire
