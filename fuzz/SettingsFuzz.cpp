// The settings file as start-up reads it, through the window's own settings code: line 0
// the set file, lines 1 and 2 the two choice groups' indices (strict integers), line 3 the
// access code; then written back as applying the settings writes it and read again.

#include "document/SettingsFile.h"
#include "fuzz/FuzzTargets.h"
#include "platform/Document.h"
#include "platform/PlatformError.h"
#include "platform/ShiftJis.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

namespace {

// The strict integer rule, written out here: an optional sign, then one or more decimal
// digits and nothing else, within the 32-bit range.
bool IsStrictInteger(const std::string& text, int& value)
{
    std::size_t start = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        start = 1;
    }
    if (start == text.size() || text.find_first_not_of("0123456789", start) != std::string::npos) {
        return false;
    }
    // from_chars takes a minus sign but no plus sign.
    const std::string digits = (text[0] == '-' ? "-" : "") + text.substr(start);
    long long wide = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), wide);
    if (error != std::errc() || end != digits.data() + digits.size() || wide < INT32_MIN || wide > INT32_MAX) {
        return false;
    }
    value = static_cast<int>(wide);
    return true;
}

// Reads a choice group's line as start-up does. False when the line is not an integer, after
// checking that the error shown is the program's message for exactly this line.
bool ReadChoice(const Document& settings, int line, int& choice)
{
    const std::string text = settings.Line(line);
    int expected = 0;
    const bool integer = IsStrictInteger(text, expected);
    try {
        choice = SettingsChoice(settings, line);
    } catch (const EPlatformError& error) {
        FuzzCheck(!integer, "line " + std::to_string(line) + " is an integer but was refused: " + error.what());
        // The box shows what() up to its first NUL, so a NUL of the line shows as "?" and the
        // whole message gets there.
        std::string shown = SjisToUtf8(text);
        std::replace(shown.begin(), shown.end(), '\0', '?');
        const std::string message = "'" + shown + "' は整数ではありません";
        FuzzCheck(std::string(error.what()) == message,
                  "line " + std::to_string(line) + " gave \"" + error.what() + "\", not \"" + message + "\"");
        return false;
    }
    FuzzCheck(integer, "line " + std::to_string(line) + " is not an integer but was taken");
    FuzzCheck(choice == (expected < -1 ? -1 : expected > 1 ? 1 : expected),
              "line " + std::to_string(line) + " gave the index " + std::to_string(choice));
    return true;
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
    SettingsValues values;
    values.setFileName = settings.Line(kSettingsSetFileLine);
    values.accessCodeLine = settings.Line(kSettingsAccessCodeLine);
    values.pickingChoice = SettingsPickingChoice(settings);
    if (!ReadChoice(settings, kSettingsSavingLine, values.savingChoice) ||
        !ReadChoice(settings, kSettingsAdjustingLine, values.adjustingChoice)) {
        return;
    }

    Document again;
    again.SetText(SettingsFileLines(values).Text());
    FuzzCheck(again.LineCount() == 5, "the written settings file does not have five lines");
    FuzzCheck(again.Line(kSettingsSetFileLine) == values.setFileName &&
                  again.Line(kSettingsAccessCodeLine) == values.accessCodeLine,
              "a text line did not survive");
    int saving = 0;
    int adjusting = 0;
    FuzzCheck(ReadChoice(again, kSettingsSavingLine, saving) && saving == values.savingChoice &&
                  ReadChoice(again, kSettingsAdjustingLine, adjusting) && adjusting == values.adjustingChoice,
              "an index did not survive");
    FuzzCheck(SettingsPickingChoice(again) == values.pickingChoice, "the picking rule did not survive");
}

TESSARUNE_FUZZ_ENTRY(FuzzSettings)
