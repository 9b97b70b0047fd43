#include "client/client.h"
#include "client/client_config.h"
#include "platform/logger.h"

namespace duskmire {

// The game: the logger on the terminal and in "client.log" (this run's lines only), then one
// client from the fixed start until the player quits.
void client_main() {
    install_logger("client.log");
    Client client(GAME_CONFIG);
    client.run(std::nullopt, /*skip_input=*/false);
}

}  // namespace duskmire

int main() {
    duskmire::client_main();
    return 0;
}
