/*
 * Runs the real client against a virtual X server and checks its start state, the path from cell
 * changes to light grids, and the run loop. Tests of the start state build their own client, some
 * without generated chunks so that they can insert just what they need. Tests of the loop use a
 * derived fixture that installs the logger first, queues SDL events and then calls run, reading
 * the results from the client and its log file. After each test the fixture checks that validation
 * was active and reported nothing.
 */
#include "client/client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "client_xvfb/program.h"
#include "client_xvfb/xvfb_session.h"
#include "engine/light_position.h"
#include "platform/logger.h"

namespace duskmire {
namespace {

using testing_support::XvfbSession;

// A newline at the end of the text gives no extra empty line, and an empty text gives an empty
// list.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every test runs in its own process with its own X server (one client, one SDL per process).
class ClientTest : public ::testing::Test {
protected:
    // The renderer reads its pictures and font relative to the working directory.
    ClientTest() { std::filesystem::current_path(testing_support::make_run_folder(x.directory())); }

    // Members are built before the constructor's body, which needs this session's directory. As a
    // base class member it also outlives the client held by the derived fixture.
    XvfbSession x{800, 600};

    // Runs after the test body, so a client local to the test is already destroyed and messages
    // from its destruction count too. Validation must be shown to be active, because an empty
    // message list would also result if it had never run.
    void TearDown() override {
        EXPECT_TRUE(x.validation_active());
        EXPECT_EQ(x.validation_messages(), "");
    }
};

TEST_F(ClientTest, GameStartBuildsTheStartAreaAndPrintsItsTimings) {
    ::testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    Client client(GAME_CONFIG);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string out = ::testing::internal::GetCapturedStdout();
    std::cout << out << "Client construction took " << seconds << " s\n";
    // The time goes into the test report for reading; no check depends on it.
    RecordProperty("client_new_ms", static_cast<int>(seconds * 1000));

    World& world = client.world();
    EXPECT_EQ(world.tiles.borrow()->size(), 25u);
    EXPECT_EQ(world.walls.borrow()->size(), 25u);
    EXPECT_EQ(world.materials.chunks.size(), 25u);
    const auto fullness = client.fullness().borrow();
    EXPECT_EQ(fullness->size(), 25u);
    for (int32_t x = -1; x <= 3; ++x) {
        for (int32_t y = -1; y <= 3; ++y) {
            ASSERT_NE(world.tiles.borrow()->get({x, y}), nullptr);
            ASSERT_NE(world.walls.borrow()->get({x, y}), nullptr);
            const MaterialChunk* chunk = world.materials.chunks.get({x, y});
            ASSERT_NE(chunk, nullptr);
            for (const Cell cell : chunk->cells) ASSERT_TRUE(cell_is_empty(cell));
            const FullnessGrid* grid = fullness->get({x, y});
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(grid->side, 256u);
            for (const FullnessCell& cell : grid->cells) {
                ASSERT_EQ(cell.count, 0u);
                ASSERT_EQ(cell.light[0], 0);
                ASSERT_EQ(cell.light[1], 0);
            }
        }
    }
    // The camera starts at the player's own position; it is centred on the player once the loop
    // runs.
    EXPECT_EQ(client.player().position, (WorldPosition{1504.0, -3200.0}));
    EXPECT_EQ(client.camera(), (WorldPosition{1504.0, -3200.0}));
    EXPECT_EQ(client.hooks().borrow()->cell_changed_hooks.keys().size(), 1u);

    // The six start-up lines, in order; the renderer's own lines come before them.
    std::vector<std::string> startup;
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test. "None" has to be the whole line.
    for (const std::string& line : lines_of(out)) {
        if (line.rfind("Gen took: ", 0) == 0 || line.rfind("Render chunks took: ", 0) == 0 ||
            line.rfind("Clone ", 0) == 0 || line.rfind("Some(", 0) == 0 || line == "None") {
            startup.push_back(line);
        }
    }
    ASSERT_EQ(startup.size(), 6u) << out;
    // Accepts whole and fractional figures, such as 12ms or 12.5ms. The patterns built from it
    // must match the entire line.
    const std::string ms = "[0-9]+(\\.[0-9]+)?ms";
    EXPECT_TRUE(std::regex_match(startup[0], std::regex("Gen took: " + ms))) << startup[0];
    EXPECT_TRUE(std::regex_match(startup[1], std::regex("Render chunks took: " + ms))) << startup[1];
    EXPECT_TRUE(std::regex_match(startup[2], std::regex("Clone chunk: " + ms))) << startup[2];
    EXPECT_TRUE(std::regex_match(startup[3], std::regex("Clone mat chunk: " + ms))) << startup[3];
    EXPECT_TRUE(std::regex_match(startup[4], std::regex("Some\\(Tile \\{ .* \\}\\)"))) << startup[4];
    EXPECT_EQ(startup[5], "None");
}

struct ListenerCase {
    uint8_t scale_index;
    uint64_t light_x;
    uint64_t light_y;
};

TEST_F(ClientTest, ListenerMapsCellChangesToTheConfiguredLightCells) {
    // One client per process: the cases share it by rebuilding only the grids' resolution.
    ClientConfig config = GAME_CONFIG;
    // Without generation the world starts empty, so the chunks and the grid below are the only
    // ones the listener can meet.
    config.pregenerate = false;
    config.scale_index = 2;
    ::testing::internal::CaptureStdout();
    Client client(config);
    EXPECT_EQ(::testing::internal::GetCapturedStdout().find("Clone"), std::string::npos);
    EXPECT_EQ(client.world().tiles.borrow()->size(), 0u);

    client.world().tiles.borrow_mut()->insert({0, 0}, TileChunk({0, 0}));
    client.world().materials.chunks.insert({0, 0}, MaterialChunk(0, 0));
    // The side must fit the configured scale: index 2 goes with 512 light cells across a chunk of
    // 1024 cells, so each light cell spans 2 by 2 cells.
    client.fullness().borrow_mut()->insert({0, 0}, FullnessGrid(512, 0, 0));
    MaterialChunk& chunk = *client.world().materials.chunks.get({0, 0});
    chunk.set_material(client.world().materials.callbacks, Material::water({}), {15, 9}, true);
    // Borrowed after the write, since the listener updates the grids through this same shared map.
    const auto fullness = client.fullness().borrow();
    const FullnessGrid& grid = *fullness->get({0, 0});
    // Cell (15, 9) halves to light cell (7, 4). Grids are stored row by row, so its index is 4 *
    // 512 + 7 = 2055. The total below shows that no other light cell changed.
    EXPECT_EQ(grid.cells[4 * 512 + 7].count, 1u);  // light cell (7, 4)
    uint64_t total = 0;
    for (const FullnessCell& cell : grid.cells) total += cell.count;
    EXPECT_EQ(total, 1u);
}

TEST_F(ClientTest, ChangesInChunksWithoutGridsChangeNoGrid) {
    ClientConfig config = GAME_CONFIG;
    config.pregenerate = false;
    config.scale_index = 0;
    Client client(config);
    client.world().tiles.borrow_mut()->insert({0, 0}, TileChunk({0, 0}));
    client.world().materials.chunks.insert({0, 0}, MaterialChunk(0, 0));
    client.world().tiles.borrow_mut()->insert({1, 0}, TileChunk({1, 0}));
    client.world().materials.chunks.insert({1, 0}, MaterialChunk(1, 0));
    client.fullness().borrow_mut()->insert({0, 0}, FullnessGrid(128, 0, 0));
    MaterialChunk& with_grid = *client.world().materials.chunks.get({0, 0});
    with_grid.set_material(client.world().materials.callbacks, Material::plain(MaterialTag::Sand1),
                           {15, 9}, true);
    // This chunk has tiles and cells but no grid. The same cell position is used as in the first
    // chunk, so a change sent to the wrong grid would raise that count to 2.
    MaterialChunk& without_grid = *client.world().materials.chunks.get({1, 0});
    without_grid.set_material(client.world().materials.callbacks,
                              Material::plain(MaterialTag::Sand1), {15, 9}, true);
    const auto fullness = client.fullness().borrow();
    EXPECT_EQ(fullness->size(), 1u);
    // At 128 light cells to a chunk, each spans 8 by 8 cells: 15 / 8 and 9 / 8 both give 1.
    EXPECT_EQ(fullness->get({0, 0})->cells[1 * 128 + 1].count, 1u);  // light cell (1, 1)
}

class ClientRunTest : public ClientTest {
protected:
    ClientRunTest() {
        // The logger must be in place before the client is built, so that the client's lines reach
        // the file that the tests read.
        install_logger((x.directory() / "client.log").string());
        ::testing::internal::CaptureStdout();
        client.emplace(GAME_CONFIG);
        ::testing::internal::GetCapturedStdout();
    }
    ~ClientRunTest() override {
        // The client goes first, while the loggers still exist and the X session is still up.
        client.reset();
        spdlog::drop_all();
    }
    std::string log() const { return testing_support::read_file(x.directory() / "client.log"); }
    // SDL copies the event into its queue, so passing a local one is fine. A result of 1 means it
    // was queued; the client must exist by then, as it sets up SDL.
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
    static SDL_Event key(Uint32 type, SDL_Keycode code) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = code;
        return event;
    }

    // Left empty at first so that the constructor can build the client after the logger and
    // destroy it ahead of the loggers.
    std::optional<Client> client;
};

TEST_F(ClientRunTest, TickLimitRunsExactlyThatManyStepsAndReportsTheRate) {
    const std::optional<double> rate = client->run(60, /*skip_input=*/true);
    ASSERT_TRUE(rate.has_value());
    // The rate itself depends on the machine; only the pacing bounds it from above.
    EXPECT_GT(*rate, 0.0);
    // A target of 60 frames at 0.5 frames per tick paces the loop at 120 ticks per second, and the
    // bound leaves a little room above that.
    EXPECT_LT(*rate, 125.0);
    EXPECT_EQ(client->world().tick, 60u);
    const std::string text = log();
    EXPECT_THAT(text, ::testing::HasSubstr("[INFO] Target FPS: 60\n"));
    EXPECT_THAT(text, ::testing::HasSubstr("[INFO] Frames per tick: 0.5\n"));
    EXPECT_TRUE(std::regex_search(text, std::regex("\\[INFO\\] Refresh Rate: [0-9]+\n")));
    EXPECT_TRUE(std::regex_search(
        text, std::regex("\\[INFO\\] Reached limit: true\\. Took [0-9.]+ to do 60 ticks\\. "
                         "TPS: [0-9.]+\n")))
        << text;

    // The window's centre sits on the bottom-right corner of the player's box.
    const WindowSize size = client->renderer().window().size();
    EXPECT_EQ(client->camera().x, client->player().position.x + 48.0 - size.width / 2);
    EXPECT_EQ(client->camera().y, client->player().position.y + 92.0 - size.height / 2);

    // A second run continues from where the first left the world.
    client->run(2, true);
    EXPECT_EQ(client->world().tick, 62u);
}

TEST_F(ClientRunTest, EscapeEndsTheLoopAfterTheDrainWhoseOtherEventsStillArrive) {
    push(key(SDL_KEYDOWN, SDLK_d));
    // Escape stands between other events on purpose: the whole queue is handled before the loop
    // ends, so the Space key and the resize behind it still take effect.
    push(key(SDL_KEYDOWN, SDLK_ESCAPE));
    push(key(SDL_KEYDOWN, SDLK_SPACE));
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    push(resized);
    const std::optional<double> rate = client->run(100, false);
    // A run with a limit gives a rate even when it stops early, here after no ticks at all.
    ASSERT_TRUE(rate.has_value());
    EXPECT_EQ(client->world().tick, 0u);  // the quitting tick runs no step
    EXPECT_TRUE(client->controls().is_set(Action::MoveRight));
    EXPECT_TRUE(client->controls().is_set(Action::Jump));
    EXPECT_FALSE(client->player().moving_right);  // no input step either
    EXPECT_TRUE(client->renderer().window_resized());
    // The elapsed time can be small enough to be printed with an exponent, such as 5e-05, so the
    // pattern also takes "e" and "-".
    EXPECT_TRUE(std::regex_search(log(), std::regex("Reached limit: false\\. Took [0-9.e-]+ to do 0 ticks")))
        << log();
}

TEST_F(ClientRunTest, QuitWithoutLimitGivesNoRate) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // Without a tick limit there is nothing to measure against: run gives no value and logs no
    // limit line.
    EXPECT_FALSE(client->run(std::nullopt, false).has_value());
    EXPECT_EQ(log().find("Reached limit"), std::string::npos);
}

TEST_F(ClientRunTest, HeldInputMovesThePlayerUnlessSkipped) {
    // Lets the player fall and come to rest, so that what follows depends on the input alone.
    client->run(240, false);  // land first
    const double x0 = client->player().position.x;
    push(key(SDL_KEYDOWN, SDLK_a));
    // No release is ever queued, so the key still counts as held in the second run. The position
    // must be exactly equal after the first, as skipped input may not move the player at all.
    client->run(30, /*skip_input=*/true);
    EXPECT_EQ(client->player().position.x, x0);
    client->run(30, /*skip_input=*/false);
    EXPECT_LT(client->player().position.x, x0);
}

}  // namespace
}  // namespace duskmire
