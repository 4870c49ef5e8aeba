// Replays every saved fuzz finding through its target's body, so a reader that breaks
// again fails the plain suite, not only the fuzz run.

#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

TEST(FuzzRegressions, EverySavedInputPassesItsTarget)
{
    const std::filesystem::path root = std::filesystem::path(TESSARUNE_SOURCE_DIR) / "fuzz" / "regressions";
    for (const auto& target : kFuzzTargets) {
        const std::filesystem::path folder = root / target.name;
        if (!std::filesystem::is_directory(folder)) {
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream file(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            SCOPED_TRACE(entry.path().string());
            try {
                target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            } catch (const std::exception& error) {
                ADD_FAILURE() << target.name << ": " << error.what();
            }
        }
    }
}
