/*
 * Writes the window's settings as lines of a document and reads settings back by line number. A
 * line's position is its only key, so a later setting can be written only after a line, possibly
 * empty, for every earlier one. The writer and the readers share the same "1" markers, and of the
 * readers only SettingsChoice passes its text to a conversion that can raise.
 */
#include "document/SettingsFile.h"

#include "picture/SourcePicture.h"
#include "platform/IntText.h"

#include <algorithm>

namespace {

constexpr const char* kFinePickingLine = "1";
constexpr const char* kFullContrastLine = "1";
constexpr const char* kBoldArtLine = "1";

}  // namespace

Document SettingsFileLines(const SettingsValues& values)
{
    Document lines;
    lines.Append(values.setFileName);
    lines.Append(IntToStr(values.savingChoice));
    lines.Append(IntToStr(values.adjustingChoice));
    lines.Append(values.accessCodeLine);
    lines.Append(values.pickingChoice == 1 ? kFinePickingLine : "");
    // ---- Pictures, then the reach of the tones and the weight: lines written only up to the
    // last one that is set
    const bool fullContrast = values.contrastChoice == 1;
    if (!values.autoOrientLine.empty() || !values.maxPixelsLine.empty() || fullContrast || values.boldArt) {
        lines.Append(values.autoOrientLine);
        lines.Append(values.maxPixelsLine);
    }
    if (fullContrast || values.boldArt) {
        lines.Append(fullContrast ? kFullContrastLine : "");
    }
    if (values.boldArt) {
        lines.Append(kBoldArtLine);
    }
    return lines;
}

int SettingsChoice(const Document& settings, int line)
{
    return std::clamp(StrToInt(settings.Line(line)), -1, 1);
}

int SettingsPickingChoice(const Document& settings)
{
    return settings.Line(kSettingsPickingLine) == kFinePickingLine ? 1 : 0;
}

int SettingsContrastChoice(const Document& settings)
{
    return settings.Line(kSettingsContrastLine) == kFullContrastLine ? 1 : 0;
}

bool SettingsBoldArt(const Document& settings)
{
    return settings.Line(kSettingsBoldLine) == kBoldArtLine;
}

// ---- Pictures

bool SettingsAutoOrient(const Document& settings)
{
    return settings.Line(kSettingsAutoOrientLine) != "0";
}

std::int64_t SettingsPixelLimit(const Document& settings)
{
    constexpr std::int64_t kFullLimit = SourcePicture::kMaxPixels;
    const std::string line = settings.Line(kSettingsMaxPixelsLine);
    // Nine digits cannot overflow std::stoll and are enough for 268435456. "0" and "999999999"
    // pass here, and the range test below turns them into the full limit.
    if (line.empty() || line.size() > 9 || line.find_first_not_of("0123456789") != std::string::npos) {
        return kFullLimit;
    }
    const std::int64_t pixels = std::stoll(line);
    return pixels >= 1 && pixels <= kFullLimit ? pixels : kFullLimit;
}
