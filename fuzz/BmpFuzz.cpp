// Bitmap files from anywhere: any bytes as a ".bmp" file. The loader reads it or says
// "ビットマップイメージが不正です"; converting the file agrees with the loaded picture.

#include "fuzz/FuzzPictureFile.h"

void FuzzBmp(const std::uint8_t* data, std::size_t size)
{
    FuzzPictureFile(data, size, "input.bmp", [](const std::string& message) { return message == kInvalidBitmapMessage; });
}

TESSARUNE_FUZZ_ENTRY(FuzzBmp)
