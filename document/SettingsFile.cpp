#include "document/SettingsFile.h"

#include "platform/IntText.h"

#include <algorithm>

Document SettingsFileLines(const SettingsValues& values)
{
    Document lines;
    lines.Append(values.setFileName);
    lines.Append(IntToStr(values.savingChoice));
    lines.Append(IntToStr(values.adjustingChoice));
    lines.Append(values.accessCodeLine);
    lines.Append("");
    return lines;
}

int SettingsChoice(const Document& settings, int line)
{
    return std::clamp(StrToInt(settings.Line(line)), -1, 1);
}
