#include "platform/logger.h"

int main() {
    duskmire::install_logger("client.log");
    return 0;
}
