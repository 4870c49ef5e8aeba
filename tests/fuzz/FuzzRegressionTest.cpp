// Replays every saved fuzz finding through its target's body, so a reader that breaks
// again fails the plain suite, not only the fuzz run.

#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

TEST(FuzzRegressions, EverySavedInputPassesItsTarget)
{
    const std::filesystem::path root = std::filesystem::path(TESSARUNE_SOURCE_DIR) / "fuzz" / "regressions";
    ASSERT_TRUE(std::filesystem::is_directory(root)) << "no saved findings at " << root;

    // Every folder names a target: a finding saved under a misspelt name would never be
    // replayed.
    std::map<std::string, int> replayed;
    for (const auto& target : kFuzzTargets) {
        replayed[target.name] = 0;
    }
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        EXPECT_TRUE(entry.is_directory() && replayed.count(entry.path().filename().string()) == 1)
            << entry.path() << " is not the folder of a fuzz target";
    }

    int total = 0;
    for (const auto& target : kFuzzTargets) {
        const std::filesystem::path folder = root / target.name;
        if (!std::filesystem::is_directory(folder)) {
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream file(entry.path(), std::ios::binary);
            ASSERT_TRUE(file) << entry.path();
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            SCOPED_TRACE(entry.path().string());
            try {
                target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            } catch (const std::exception& error) {
                ADD_FAILURE() << target.name << ": " << error.what();
            }
            ++replayed[target.name];
            ++total;
        }
        EXPECT_GT(replayed[target.name], 0) << folder << " is empty";
    }
    // The findings kept so far: four targets, six inputs. Fewer means some were not found.
    EXPECT_GE(replayed["BmpFuzz"], 3);
    EXPECT_GE(replayed["DocumentFuzz"], 1);
    EXPECT_GE(replayed["SetFileFuzz"], 1);
    EXPECT_GE(replayed["SettingsFuzz"], 1);
    EXPECT_GE(total, 6);
    RecordProperty("replayed", total);
}
