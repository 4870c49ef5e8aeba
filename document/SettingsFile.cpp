#include "document/SettingsFile.h"

#include "platform/IntText.h"

#include <algorithm>

namespace {

constexpr const char* kFinePickingLine = "1";

}  // namespace

Document SettingsFileLines(const SettingsValues& values)
{
    Document lines;
    lines.Append(values.setFileName);
    lines.Append(IntToStr(values.savingChoice));
    lines.Append(IntToStr(values.adjustingChoice));
    lines.Append(values.accessCodeLine);
    lines.Append(values.pickingChoice == 1 ? kFinePickingLine : "");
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
