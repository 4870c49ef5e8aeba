#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The first bytes of a picture file and its size, for checking a header against what the
// file holds, and the little-endian fields read from them.
struct FileHead {
    std::array<unsigned char, 128> bytes {};
    std::size_t length = 0;  // bytes read into `bytes`
    std::uint64_t fileSize = 0;
};

// Opens the file as OpenOrdinaryFile does ("ファイル %s は開けません") and reads its head.
FileHead ReadHead(const std::string& path);
// The head of a file already open, read from its start.
FileHead ReadHead(std::FILE* file);

std::uint32_t U16(const FileHead& head, std::size_t at);
std::uint32_t U32(const FileHead& head, std::size_t at);

// True for a picture of at least one pixel and at most PixelLimit() pixels (picture/PixelLimit.h).
bool WithinPixelLimit(std::int64_t width, std::int64_t height);
