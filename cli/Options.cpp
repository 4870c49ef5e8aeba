/*
 * Turns a command's arguments into a ParsedArguments and its option table into usage text.
 * ParseArguments separates positional arguments from options, FindOption looks a name up in the
 * table, and TakeOption stores the value under the option's first name, whichever name was typed.
 * The parser keeps values as plain strings; the value functions at the end check their form and
 * range when a command asks. Mistakes are thrown as UsageError, which RunParsed catches and passes
 * to WrongArguments.
 */
#include "cli/Options.h"

#include "platform/PlatformError.h"
#include "platform/Version.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

// TakeOption recognises help and version by the addresses of these two objects, so FindOption has
// to return pointers to them and not to copies.
const OptionEntry kHelpOption{"--help", "-h", nullptr, "show this text"};
const OptionEntry kVersionOption{"--version", nullptr, nullptr, "show the program's name and version"};

// Returns a pointer into the command's own table, or nullptr for an unknown name. That table is
// searched before the shared pair, so an entry in it named "-h" would win over help.
const OptionEntry* FindOption(const CommandOptions& command, const std::string& name)
{
    for (const OptionEntry& option : command.options) {
        if (name == option.name || (option.alias != nullptr && name == option.alias)) {
            return &option;
        }
    }
    for (const OptionEntry* option : {&kHelpOption, &kVersionOption}) {
        if (name == option->name || (option->alias != nullptr && name == option->alias)) {
            return option;
        }
    }
    return nullptr;
}

// "  -j, --jobs N" and the help text beside it, continuation lines indented under it.
void AppendOptionLine(std::string& text, const OptionEntry& option)
{
    constexpr std::size_t kHelpColumn = 22;
    std::string names = "  ";
    if (option.alias != nullptr) {
        names += std::string(option.alias) + ", ";
    }
    names += option.name;
    if (option.value != nullptr) {
        names += std::string(" ") + option.value;
    }
    text += names;
    // Names and help need at least one space between them. "  --set FILE" is 12 characters and
    // gets 10 spaces, 21 characters still leave one, and from 22 on the help starts on the next
    // line.
    if (names.size() + 1 > kHelpColumn) {
        text += '\n';
        text += std::string(kHelpColumn, ' ');
    } else {
        text += std::string(kHelpColumn - names.size(), ' ');
    }
    // The help text is filled into lines of at most 80 columns, word by word.
    constexpr std::size_t kLineWidth = 80;
    std::size_t column = kHelpColumn;
    bool lineStarted = false;
    const std::string help = option.help;
    std::size_t at = 0;
    while (at < help.size()) {
        const std::size_t end = std::min(help.find(' ', at), help.size());
        const std::string word = help.substr(at, end - at);
        at = end + 1;
        if (word.empty()) {
            continue;
        }
        // A word that would pass column 80 moves down: at column 70 a word of 9 still fits (70 + 1
        // + 9 = 80), one of 10 does not. The lineStarted test lets an overlong word stand on its
        // line instead of leaving an empty one above it.
        if (lineStarted && column + 1 + word.size() > kLineWidth) {
            text += '\n';
            text += std::string(kHelpColumn, ' ');
            column = kHelpColumn;
            lineStarted = false;
        }
        if (lineStarted) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
        lineStarted = true;
    }
    text += '\n';
}

}  // namespace

// The fallback stands in only for an option that was not given. "--set=" stores an empty string,
// and that is what comes back.
std::string ParsedArguments::Value(const std::string& name, const std::string& fallback) const
{
    const auto found = m_values.find(name);
    return found == m_values.end() ? fallback : found->second;
}

namespace {

// Takes one option with its value (given inline, or the next argument when the option takes
// one) into `parsed`. Returns false for --help, which ends the reading.
bool TakeOption(const std::string& shown, const OptionEntry* option,
                const std::string* inlineValue, const std::vector<std::string>& args, std::size_t& i,
                std::map<std::string, std::string>& values, bool& help, bool& version)
{
    if (option == nullptr) {
        throw UsageError("unknown option '" + shown + "'");
    }
    if (option == &kHelpOption) {
        help = true;
        return false;
    }
    // Reading goes on after --version, so a later mistake is still reported, and a later --help
    // wins because RunParsed looks at help first.
    if (option == &kVersionOption) {
        version = true;
        return true;
    }
    // The key is the first name in the table, so an alias and its long name count as the same
    // option: "-j 2 --jobs 3" would be refused.
    if (values.count(option->name) != 0) {
        throw UsageError(std::string(option->name) + " is given twice");
    }
    std::string value;
    if (option->value != nullptr) {
        if (inlineValue != nullptr) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // i is the caller's loop index; moving it on keeps the value from being read again as
            // an argument. The value is taken as it stands, even if it is "--".
            value = args[++i];
        } else {
            throw UsageError(shown + " needs a value");
        }
    } else if (inlineValue != nullptr) {
        throw UsageError(shown + " takes no value");
    }
    values[option->name] = value;
    return true;
}

}  // namespace

ParsedArguments ParseArguments(const CommandOptions& command, const std::vector<std::string>& args)
{
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.m_positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg[1] == '-') {
            // "--name" or "--name=value".
            const auto equals = arg.find('=');
            // Cut at the first "=", so "--set=a=b" is --set with the value "a=b". Without "=" the
            // position is npos and substr takes the whole argument.
            const std::string name = arg.substr(0, equals);
            const std::string inlineValue = equals == std::string::npos ? std::string() : arg.substr(equals + 1);
            // A null pointer says that no "=" was typed and the next argument may serve as the
            // value; a pointer to an empty string is a value given as empty, as in "--set=".
            if (!TakeOption(name, FindOption(command, name), equals == std::string::npos ? nullptr : &inlineValue,
                            args, i, parsed.m_values, parsed.help, parsed.version)) {
                return parsed;
            }
            continue;
        }
        // Short options, one letter each, may come bundled ("-qv"); the first one that takes
        // a value takes the rest of the argument as it ("-j2", "-o-"), or the next argument.
        for (std::size_t at = 1; at < arg.size(); ++at) {
            const std::string name = std::string("-") + arg[at];
            const OptionEntry* option = FindOption(command, name);
            const std::string shown = arg.size() == 2 ? arg : name;
            // Checked before TakeOption so the message can fit the case: an unknown first letter
            // names the whole argument ("-xyz"), a later one only its letter ("-x" for "-qxv"
            // where -q is known).
            if (option == nullptr) {
                throw UsageError("unknown option '" + (at == 1 ? arg : name) + "'");
            }
            const std::string rest = arg.substr(at + 1);
            const bool takesRest = option->value != nullptr && !rest.empty();
            if (!TakeOption(shown, option, takesRest ? &rest : nullptr, args, i, parsed.m_values,
                            parsed.help, parsed.version)) {
                return parsed;
            }
            // What follows in this argument was taken as the value, so its characters must not be
            // read as further options: "-qj2" stops at j.
            if (option->value != nullptr) {
                break;
            }
        }
    }
    return parsed;
}

// Relies on the description ending in a line end: the one put before "options:" then makes the
// blank line between them. The 7 spaces before a further synopsis form match the width of "usage:
// ".
std::string UsageText(const CommandOptions& command)
{
    std::string text = "usage: tessarune-cli ";
    for (const char* c = command.synopsis; *c != '\0'; ++c) {
        text += *c;
        if (*c == '\n') {
            text += "       tessarune-cli ";
        }
    }
    text += "\n\n";
    text += command.description;
    text += "\noptions:\n";
    for (const OptionEntry& option : command.options) {
        AppendOptionLine(text, option);
    }
    AppendOptionLine(text, kHelpOption);
    AppendOptionLine(text, kVersionOption);
    if (command.epilogue != nullptr) {
        text += '\n';
        text += command.epilogue;
    }
    return text;
}

int WrongArguments(const CommandOptions& command, const std::string& why)
{
    const std::string text = "tessarune-cli " + std::string(command.name) + ": " + why + "\n" +
                             FormatMessage(kMoreHelpMessage, command.name) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    return 2;
}

std::string VersionText()
{
    return std::string("tessarune-cli ") + ProgramVersion() + "\n";
}

int IntValue(const std::string& option, const std::string& text, int min, int max)
{
    const auto refuse = [&]() -> int {
        throw UsageError(option + " needs a whole number " + std::to_string(min) + " .. " + std::to_string(max) +
                         ", not '" + text + "'");
    };
    // Ten digits fit in a long long, so stoll cannot overflow. 4294967297 gets as far as the range
    // test and is refused there instead of wrapping to 1 in an int. Leading zeros count towards
    // the ten, and a sign is refused.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) {
        return refuse();
    }
    const long long value = std::stoll(text);
    if (value < min || value > max) {
        return refuse();
    }
    return static_cast<int>(value);
}

std::uint64_t Uint64Value(const std::string& option, const std::string& text)
{
    const auto refuse = [&]() -> std::uint64_t {
        throw UsageError(option + " needs a number 0 .. 18446744073709551615, not '" + text + "'");
    };
    // strtoull would accept leading spaces and a sign, turning "-1" into the largest value, so
    // only digits may reach it.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return refuse();
    }
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno == ERANGE || end != text.c_str() + text.size()) {
        return refuse();
    }
    return value;
}

std::string ChoiceValue(const std::string& option, const std::string& text, const std::vector<std::string>& choices)
{
    if (std::find(choices.begin(), choices.end(), text) != choices.end()) {
        return text;
    }
    std::string list;
    for (const std::string& choice : choices) {
        // Builds "a, b or c" for three choices. The last one is found by address, not by text, and
        // the first gets no separator, so a single choice stands alone.
        list += (list.empty() ? "" : (&choice == &choices.back() ? " or " : ", ")) + choice;
    }
    throw UsageError(option + " is " + list + ", not '" + text + "'");
}

void SizeValue(const std::string& option, const std::string& text, int max, int& width, int& height)
{
    const auto x = text.find_first_of("xX");
    const auto refuse = [&]() {
        throw UsageError(option + " needs WIDTHxHEIGHT, each 1 .. " + std::to_string(max) + ", not '" + text + "'");
    };
    if (x == std::string::npos) {
        refuse();
    }
    try {
        // Splits at the first x, so "1x2x3" fails on the height "2x3". IntValue's message speaks
        // of one whole number, hence the catch that raises the WIDTHxHEIGHT one instead. A refused
        // height leaves width already set.
        width = IntValue(option, text.substr(0, x), 1, max);
        height = IntValue(option, text.substr(x + 1), 1, max);
    } catch (const UsageError&) {
        refuse();
    }
}
