// A sample recipe's parameter blocks (command 26) from the real sample image,
// encoded by the command set and sent through touchui's message transport
// and coprocessor channels (real pseudo-terminals) to machine-sim: the
// controller model there must hold the same pairs as the data/ sources give.
#include <atomic>
#include <chrono>
#include <cstring>
#include <regex>
#include <sstream>
#include <thread>

#include "bsp/sysTick.h"
#include "config/configFiles.h"
#include "config/modelFiles.h"
#include "config/recipeParameters.h"
#include "config/recipes.h"
#include "config_fixture.h"
#include "drv/spiCommunicator.h"
#include "support/machine_sim.h"
#include "support/tick_thread.h"
#include "recipeSource.h"
#include "remote/remoteCmd_boot.h"
#include "remote/remoteCmd_brew.h"
#include "remote/remoteNEE.h"
#include "src/coprocessor.h"

using namespace config_test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

using sim_test::TickThread;

bool replied = false;
std::vector<uint8_t> reply;

void onReply(const uint8_t* bytes, uint16_t length) {
    replied = bytes != nullptr;
    reply.assign(bytes, bytes + (bytes != nullptr ? length : 0));
}
void onTimeout() {}

// The (number, value) pairs of every code-26 request machine-sim executed
// (repeats answered from its cache left out); an odd field is kept apart.
struct Block {
    recipe_source::Pairs pairs;
    bool oddField = false;
};
std::vector<Block> tracedBlocks(const std::string& trace) {
    std::vector<Block> blocks;
    std::regex re(" req seq=\\d+ 26 \"([^\"]*)\"(\\s*cached)?");
    for (std::sregex_iterator it(trace.begin(), trace.end(), re), end; it != end; ++it) {
        if ((*it)[2].matched) continue;
        std::vector<int64_t> fields;
        std::stringstream s((*it)[1].str());
        std::string f;
        while (std::getline(s, f, ';')) fields.push_back(std::stoll(f));
        Block b;
        for (size_t i = 0; i + 1 < fields.size(); i += 2) {
            b.pairs.push_back({static_cast<int>(fields[i]), static_cast<int32_t>(fields[i + 1])});
        }
        b.oddField = fields.size() % 2 == 1;
        blocks.push_back(b);
    }
    return blocks;
}

class RecipeSim : public ConfigTest {
protected:
    void SetUp() override {
        if (!sim_test::exists(sim_test::simPath())) GTEST_SKIP() << "machine-sim is not built: " << sim_test::simPath();
        ConfigTest::SetUp();
        std::ifstream in(std::string(TAVRO_SAMPLE_DIR) + "/QMT.rom", std::ios::binary);
        ASSERT_TRUE(in) << "build the sample-image target first";
        std::ofstream out(root.file("home/tavro/QMT/data/QMT.rom"), std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        out.close();
        restart();
        ASSERT_TRUE(sim.start({"--boot-delay", "300"})) << "machine-sim made no devices";
        coprocessor_init();
        spi_initCommunications(onReply, onTimeout);
    }
    void TearDown() override {
        sim.stop();
        coprocessor_setIo(nullptr);
        ConfigTest::TearDown();
    }

    // One command through the transport: offered until the coprocessor
    // takes it (it refuses until it has seen the controller), the reply
    // decoded by the command's own receive.
    T_COMMAND_RESULT exchange(const T_CMD_CALLBACK& cb, void* record) {
        T_MESSAGE_ENTRY entry{};
        remoteNEE_setMessage(entry.message);
        cb.send(record);
        entry.length = remoteNEE_getMessageLength();
        EXPECT_GT(entry.length, 0);
        auto end = Clock::now() + 6s;
        bool accepted = false;
        while (!accepted && Clock::now() < end) {
            accepted = spi_sendRequest(&entry);
            if (!accepted) std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(accepted) << "message " << int(entry.message[0]) << " never accepted";
        replied = false;
        while (spi_commTask() && Clock::now() < end) std::this_thread::sleep_for(1ms);
        if (!replied) return CMD_RECEIVED_BAD;
        return cb.receive(remoteNEE_getNrValues(reply.data(), static_cast<uint16_t>(reply.size())), record);
    }
    // From the controller's bootloader into its application.
    void startApplication() {
        ASSERT_EQ(sim.control("app-start 0").rfind("ok", 0), 0u);
        T_CMD_DATA_GET_EMB_BL_ALIVE blAlive{};
        blAlive.getEmbBlAliveFlashUpdate = true;
        ASSERT_EQ(exchange(cmdGetEmbBlAlive, &blAlive), CMD_RECEIVED_OK);
        T_CMD_DATA_GET_EMB_ALIVE alive{};
        for (int i = 0; i < 20; i++) {
            alive = {};
            ASSERT_EQ(exchange(cmdGetEmbAlive, &alive), CMD_RECEIVED_OK);
            if (!alive.bootloaderActive) break;
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_FALSE(alive.bootloaderActive) << "the controller's application did not start";
    }

    sim_test::MachineSim sim{root.path()};
    TickThread tick;
};

TEST_F(RecipeSim, RecipeBlocksReachTheControllerAsTheSourcePairs) {
    const std::string model = "42SxS001";
    const size_t variantIndex = 0;
    const std::string variantName = sampleModel(model).variantNames.at(variantIndex);
    ASSERT_TRUE(config_createDefaultSettings(model.c_str(), variantName.c_str())) << logText();
    restart();
    std::memset(&rcu, 0, sizeof rcu);
    ASSERT_TRUE(config_loadUserConfig(nullptr)) << logText();

    // The sample recipe with the most non-zero parameters, in its large size.
    std::vector<recipe_source::json> recipes = recipe_source::sourceRecipes(model, variantIndex);
    recipe_source::json variant = recipe_source::source(model, "variants.json")["variants"][variantIndex];
    std::map<std::string, int> names = recipe_source::recipeNumbers();
    ASSERT_EQ(recipes.size(), rcu.variant.NrRecipes);
    const int size = 2;
    size_t chosen = 0;
    long most = -1;
    for (size_t i = 0; i < recipes.size(); i++) {
        recipe_source::Pairs p = recipe_source::parameters(recipes[i], variant, size, names);
        long nonZero = std::count_if(p.begin(), p.end(), [](const auto& x) { return x.second != 0; });
        if (nonZero > most) {
            most = nonZero;
            chosen = i;
        }
    }
    const recipe_source::Pairs expected = recipe_source::parameters(recipes[chosen], variant, size, names);
    ASSERT_EQ(expected.size(), 77u);
    SCOPED_TRACE("recipe " + std::to_string(recipes[chosen]["Id"].get<int>()));
    recipe_setCupSize(static_cast<uint8_t>(size));
    recipe_setActiveRecipe(recipe_getRecipeByOrderInRCU(static_cast<uint8_t>(chosen)));

    startApplication();
    // The blocks as the protocol sends them: from position 0 in steps of 20
    // until a block reports the table's end.
    int sent = 0;
    for (uint16_t position = 0; sent < 10; position += PARAM_BLOCK_PAIRS) {
        T_CMD_DATA_SET_EMB_RECIPEPARAMETERS block{position, false};
        ASSERT_EQ(exchange(cmdSetRecipeParameters, &block), CMD_RECEIVED_OK) << "block at " << position;
        sent++;
        if (block.finished) break;
    }
    EXPECT_EQ(sent, 4);

    // What reached the controller, block by block: 20 pairs each, in order,
    // the fillers behind the end.
    std::vector<Block> blocks = tracedBlocks(sim.trace());
    ASSERT_EQ(blocks.size(), 4u) << sim.trace();
    for (size_t b = 0; b < blocks.size(); b++) {
        SCOPED_TRACE("block " + std::to_string(b));
        recipe_source::Pairs want;
        for (size_t i = 0; i < PARAM_BLOCK_PAIRS; i++) {
            size_t at = b * PARAM_BLOCK_PAIRS + i;
            want.push_back(at < expected.size() ? expected[at] : std::pair<int, int32_t>{-1, -1});
        }
        EXPECT_EQ(blocks[b].pairs, want);
        EXPECT_FALSE(blocks[b].oddField);
    }
    // And what the controller stored of them.
    for (const auto& [nr, value] : expected) {
        EXPECT_EQ(sim.control("get recipe-param." + std::to_string(nr)), "ok " + std::to_string(value))
            << "parameter " << nr;
    }
    EXPECT_NE(sim.control("get recipe-param.-1").rfind("ok", 0), 0u);
    recipe_setCupSize(NORMAL_CUP_SIZE);
}

}  // namespace
