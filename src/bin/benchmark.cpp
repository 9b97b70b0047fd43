#include <filesystem>
#include <system_error>

#include "platform/logger.h"

int main() {
    std::error_code ignored;
    std::filesystem::remove("./benchmark.log", ignored);
    duskmire::install_logger("benchmark.log");
    return 0;
}
