/*
 * Captures a file's size and up to 128 leading bytes in a FileHead, from which U16 and U32
 * assemble header fields whatever the machine's byte order.
 */
#include "picture/FileHead.h"

#include "picture/PixelLimit.h"
#include "platform/Files.h"

#include <sys/stat.h>

FileHead ReadHead(std::FILE* file)
{
    std::rewind(file);
    struct stat st {};
    ::fstat(fileno(file), &st);
    FileHead head;
    // A shorter file leaves the remaining bytes zero; length tells how many are real.
    head.length = std::fread(head.bytes.data(), 1, head.bytes.size(), file);
    head.fileSize = static_cast<std::uint64_t>(st.st_size);
    return head;
}

FileHead ReadHead(const std::string& path)
{
    std::FILE* file = OpenOrdinaryFile(path);
    const FileHead head = ReadHead(file);
    std::fclose(file);
    return head;
}

std::uint32_t U16(const FileHead& head, std::size_t at)
{
    return static_cast<std::uint32_t>(head.bytes[at] | (head.bytes[at + 1] << 8));
}

std::uint32_t U32(const FileHead& head, std::size_t at)
{
    return static_cast<std::uint32_t>(head.bytes[at]) | (static_cast<std::uint32_t>(head.bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(head.bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(head.bytes[at + 3]) << 24);
}

bool WithinPixelLimit(std::int64_t width, std::int64_t height)
{
    // Both signs are tested first, since two negative sides would give a positive product.
    return width > 0 && height > 0 && width * height <= PixelLimit();
}
