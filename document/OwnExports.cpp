/*
 * Sifts a picture list by working out what the export of each eligible folder file would be
 * called, then dropping the pictures whose names match exactly. No file is opened; names alone
 * decide.
 */
#include "document/OwnExports.h"

#include "document/JpegExport.h"
#include "platform/FileNames.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace {

bool IsExportSource(const std::string& name)
{
    static const char* const kExtensions[] = {".txt", ".bmp", ".jpg", ".jpeg", ".png", ".gif", ".webp",
                                              ".tif", ".tiff", ".pbm", ".pgm", ".ppm", ".pnm"};
    const std::string lower = AsciiLower(name);
    return std::any_of(std::begin(kExtensions), std::end(kExtensions), [&lower](const std::string& extension) {
        // Strictly longer, so a file named just ".txt" is no source; this also keeps the
        // subtraction from wrapping.
        return lower.size() > extension.size() &&
               lower.compare(lower.size() - extension.size(), extension.size(), extension) == 0;
    });
}

}  // namespace

std::vector<std::string> WithoutOwnExports(const std::vector<std::string>& pictures,
                                           const std::vector<std::string>& folderFiles)
{
    std::set<std::string> exports;
    for (const std::string& file : folderFiles) {
        if (IsExportSource(file)) {
            // cat.txt and cat.bmp share one entry, and an export is itself a source: cat_P.Jpg
            // adds cat_P_P.Jpg.
            exports.insert(ArtExportFileName(file));
        }
    }
    std::vector<std::string> kept;
    kept.reserve(pictures.size());
    for (const std::string& picture : pictures) {
        if (exports.count(picture) == 0) {
            kept.push_back(picture);
        }
    }
    return kept;
}
