// The settings file as start-up reads it: line 0 the set file, lines 1 and 2 the two choice
// groups' indices (strict integers), line 3 the access code; then written back as applying
// the settings writes it and read again.

#include "document/Document.h"
#include "fuzz/FuzzTargets.h"
#include "platform/IntText.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <string>

namespace {

// Reads a choice group's line: the strict conversion, clamped to -1 .. 1 as the group
// clamps its index. False when the line is not an integer, with the error checked.
bool ReadIndex(const Document& settings, int line, int& index)
{
    const std::string text = settings.Line(line);
    try {
        index = std::clamp(StrToInt(text), -1, 1);
        return true;
    } catch (const EPlatformError& error) {
        // The box shows what() up to its first NUL: the whole message must get there.
        const std::string shown = error.what();
        const std::string tail = "' は整数ではありません";
        FuzzCheck(shown == PlatformMessages::NotAnInteger(text) && shown.size() > tail.size() &&
                      shown.compare(shown.size() - tail.size(), tail.size(), tail) == 0,
                  "line " + std::to_string(line) + " gave " + shown);
        return false;
    }
}

}  // namespace

void FuzzSettings(const std::uint8_t* data, std::size_t size)
{
    Document settings;
    settings.SetText(std::string(reinterpret_cast<const char*>(data), size));
    for (int i = 0; i < 4; ++i) {
        const std::string line = settings.Line(i);
        FuzzCheck(line.size() <= Document::kMaxLineBytes, "a line longer than 4096 bytes");
        FuzzCheck(line.find_first_of("\r\n") == std::string::npos, "a line holds a line end");
    }
    const std::string setFileName = settings.Line(0);
    const std::string accessCode = settings.Line(3);
    int saving = 0;
    int adjusting = 0;
    if (!ReadIndex(settings, 1, saving) || !ReadIndex(settings, 2, adjusting)) {
        return;
    }

    Document written;
    written.Append(setFileName);
    written.Append(IntToStr(saving));
    written.Append(IntToStr(adjusting));
    written.Append(accessCode);
    written.Append("");
    Document again;
    again.SetText(written.Text());
    FuzzCheck(again.LineCount() == 5, "the written settings file does not have five lines");
    FuzzCheck(again.Line(0) == setFileName && again.Line(3) == accessCode, "a text line did not survive");
    FuzzCheck(StrToInt(again.Line(1)) == saving && StrToInt(again.Line(2)) == adjusting,
              "an index did not survive");
}

TESSARUNE_FUZZ_ENTRY(FuzzSettings)
