#pragma once

#include <string_view>

namespace duskmire {

// Stops the program: a broken invariant or an unrecoverable platform failure.
// Prints the message on standard error and aborts.
[[noreturn]] void fatal(std::string_view message);

}  // namespace duskmire
