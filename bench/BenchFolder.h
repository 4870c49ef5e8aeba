#pragma once

#include "platform/FileNames.h"

#include <filesystem>
#include <string>

// The window benchmarks run in a scratch folder of their own, as the program runs in a folder
// of pictures: the set file is copied there as "MSG.dll" and the picture beside it (unless one
// of that name is there already), and "bin/" stands for the executable's folder, where the
// window keeps its settings. Returns the picture's name in the folder.
inline std::string PrepareBenchFolder(const std::string& setFile, const std::string& picturePath)
{
    std::filesystem::copy_file(setFile, "MSG.dll", std::filesystem::copy_options::overwrite_existing);
    const std::string picture = ExtractFileName(picturePath);
    if (!std::filesystem::exists(picture)) {
        std::filesystem::copy_file(picturePath, picture);
    }
    std::filesystem::create_directory("bin");
    return picture;
}

// The executable's path the window is made with: "bin/tessarune" in the scratch folder.
inline std::string BenchExecutablePath()
{
    return (std::filesystem::current_path() / "bin" / "tessarune").string();
}
