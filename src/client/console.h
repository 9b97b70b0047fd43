#pragma once

#include <cstdio>
#include <string_view>

namespace duskmire {

// Writes one plain line on standard output and flushes it, so that start-up diagnostics and
// log lines keep their order when the output goes to a pipe or a file.
inline void print_line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace duskmire
