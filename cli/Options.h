#pragma once

#include "cli/Output.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// The one argument parser and usage printer of tessarune-cli's commands. Each command
// describes itself by a CommandOptions: its synopsis, what it does, and a table of its options;
// the parser reads the arguments by that table and the usage text is printed from it, so an
// option's name, its value and its help line live in one place.
//
// Conventions shared by every command:
// - "-h" / "--help" prints the command's usage on standard output (status 0) and "--version"
//   the program's name and version; both are added to every table.
// - An option is declared once, in the command's table: its long name ("--jobs") or, when it
//   has none, its one-letter name ("-o"), an optional one-letter alias ("-j"), the name of
//   its value (nullptr for a flag) and its help line. The parser knows no option by itself
//   but --help and --version.
// - A long option's value follows as the next argument or after "=" ("--block=3").
// - One-letter options may be bundled ("-qv" is "-q -v"); the first in a bundle that takes a
//   value takes the rest of the argument ("-j2", "-qj2", "-o-") or, when nothing follows it,
//   the next argument ("-j 2"). A value may begin with "-" ("-o -").
// - "--" ends the options; "-" alone is an argument (standard input or output).
// - An option given twice, an unknown option or a missing value is a wrong argument: the
//   command prints why on one line and "詳しくは tessarune-cli COMMAND --help" under it on
//   standard error, and the status is 2.

struct OptionEntry {
    const char* name;   // "--columns", "-o"
    const char* alias;  // another name ("-j" for "--jobs") or nullptr
    const char* value;  // the value's name in the usage ("N"), nullptr for a flag
    const char* help;   // the usage text, filled into lines by the printer
};

struct CommandOptions {
    const char* name;         // "convert"
    const char* synopsis;     // after "usage: tessarune-cli "; "\n" starts another form
    const char* description;  // the paragraphs between the synopsis and the options
    std::vector<OptionEntry> options;
    const char* epilogue;     // the text after the options, or nullptr
};

// A wrong argument; the text says why (English, as the usage is).
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ParsedArguments {
public:
    // Options are named by their first name in the table ("--jobs", not "-j").
    bool Has(const std::string& name) const { return m_values.count(name) != 0; }
    // The option's value, or `fallback` when it was not given.
    std::string Value(const std::string& name, const std::string& fallback = {}) const;
    const std::vector<std::string>& Positional() const { return m_positional; }

    bool help = false;
    bool version = false;

private:
    friend ParsedArguments ParseArguments(const CommandOptions& command, const std::vector<std::string>& args);
    std::map<std::string, std::string> m_values;
    std::vector<std::string> m_positional;
};

// Reads the arguments after the command's name. Raises UsageError.
ParsedArguments ParseArguments(const CommandOptions& command, const std::vector<std::string>& args);

// The usage text printed from the command.
std::string UsageText(const CommandOptions& command);

// Prints "tessarune-cli NAME: why" and kMoreHelpMessage on standard error; returns 2.
int WrongArguments(const CommandOptions& command, const std::string& why);

// The line under a wrong argument's reason; %s: the command's name.
inline constexpr const char* kMoreHelpMessage = "詳しくは tessarune-cli %s --help";

// "tessarune-cli VERSION" and a line end.
std::string VersionText();

// Runs a command through the parser: help and version are answered here, a UsageError from
// the parser or from `run` gives WrongArguments. Returns the exit status.
template <typename Run>
int RunParsed(const CommandOptions& command, const std::vector<std::string>& args, Run run)
{
    try {
        const ParsedArguments parsed = ParseArguments(command, args);
        if (parsed.help) {
            // As --version: a usage that cannot be written (> /dev/full) is an error, status 1.
            WriteOutput("-", UsageText(command));
            return 0;
        }
        if (parsed.version) {
            WriteOutput("-", VersionText());
            return 0;
        }
        return run(parsed);
    } catch (const UsageError& error) {
        return WrongArguments(command, error.what());
    }
}

// Values of options. Each raises UsageError naming the option and the value it refused.
// A whole decimal integer from `min` to `max`.
int IntValue(const std::string& option, const std::string& text, int min, int max);
// A decimal number 0 .. 18446744073709551615.
std::uint64_t Uint64Value(const std::string& option, const std::string& text);
// One of the words of `choices`.
std::string ChoiceValue(const std::string& option, const std::string& text, const std::vector<std::string>& choices);
// "WxH" (or "WXH"), each from 1 to `max`.
void SizeValue(const std::string& option, const std::string& text, int max, int& width, int& height);
