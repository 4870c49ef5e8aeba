// JPEG files from anywhere: any bytes as a ".jpg" file, decoded by libjpeg. The decoder
// gives the picture or says "JPEG エラー #%d"; converting the file agrees with the loaded
// picture.

#include "fuzz/FuzzPictureFile.h"
#include "picture/JpegDecoder.h"

void FuzzJpeg(const std::uint8_t* data, std::size_t size)
{
    FuzzPictureFile(data, size, "input.jpg", [](const std::string& message) {
        return message.rfind("JPEG エラー #", 0) == 0 && message.size() > std::string("JPEG エラー #").size();
    });
}

TESSARUNE_FUZZ_ENTRY(FuzzJpeg)
