// tessarune-cli convert: the Convert button without the window, for one picture or many.

#include "cli/ArtFormats.h"
#include "cli/CliCommands.h"
#include "cli/ConvertBatch.h"
#include "cli/LibraryMessages.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "cli/PictureInput.h"
#include "convert/PictureFileConversion.h"
#include "glyph/FinePickerCache.h"
#include "picture/LargeMemory.h"
#include "picture/PixelLimit.h"
#include "picture/SourcePicture.h"
#include "platform/FileNames.h"
#include "platform/IntText.h"
#include "platform/PlatformError.h"
#include "platform/ProgramFolders.h"
#include "platform/RandomGenerator.h"

#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <langinfo.h>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns the command line of the convert command into ConvertSettings, fits them to the terminal
// and runs either one picture here or the whole list through RunBatch. ReadSettings settles what
// the arguments alone decide, ApplyTerminal then changes encoding, line ends and size limits where
// the output calls for it, and RunConvert refuses what depends on the number of pictures. That
// order matters, because TableFor and SizingOf read the same settings later and pick the table and
// block size from them. Wrong arguments raise UsageError, while trouble with files and pictures
// raises EPlatformError. The option names in this table must match the strings given to Has and
// Value.
const CommandOptions kConvertCommand{
    "convert",
    "convert [OPTIONS] PICTURE\n"
    "convert [OPTIONS] PICTURE... | -r FOLDER...",
    "Turns PICTURE into character art, as the Convert button does: one double-byte\n"
    "character per N x N block, one line per row of blocks. PICTURE is a .bmp, .jpg\n"
    "or .jpeg file, or a .png, .gif (first frame), .webp, .tif, .tiff, .pbm, .pgm,\n"
    ".ppm or .pnm file (read to 24-bit colour, transparency over white), or \"-\":\n"
    "standard input; a named FIFO, /dev/stdin or <(...) is read whole as standard\n"
    "input is. A picture's kind is found from its first bytes; its extension only\n"
    "decides when they name no kind. A JPEG, TIFF or WebP is turned and mirrored as\n"
    "its orientation says, so a phone's portrait photo comes out upright.\n"
    "\n"
    "Several pictures, or folders with -r, are converted in parallel, each to\n"
    "NAME.txt (the picture's name with its extension replaced; NAME.html, and as the\n"
    "document page's export names its picture NAME_P.png, NAME_P.Jpg, NAME_P.pdf for\n"
    "the other formats) beside the picture or in --outdir. A file that was there\n"
    "before is kept and counted (status 1) unless --force replaces it or --update\n"
    "finds the picture newer. -r leaves out the pictures the program wrote\n"
    "(NAME_P.png, NAME_P.Jpg beside NAME) and everything under --outdir, so a batch\n"
    "can run again. A picture that fails is reported with its name and the others\n"
    "go on; so does a folder that cannot be read (status 1).\n"
    "\n"
    "No output is ever written over a picture of the run, not even with -o or\n"
    "--force.\n",
    {
        {"--set", nullptr, "FILE",
         "the set file holding the character table (default: MSG.dll); a name not in the current folder is "
         "looked up in $XDG_DATA_HOME/tessarune, then in the installed share/tessarune"},
        {"--block", nullptr, "N",
         "block size in pixels; 1 gives one character per pixel, 0 or less an empty result (default: the size "
         "the window starts with for this picture when characters are adjusted automatically)"},
        {"--columns", nullptr, "N",
         "the smallest block size that makes the art at most N characters wide (1 .. 1000000)"},
        {"--rows", nullptr, "N", "the same for the art's height; with --columns the larger block size of the two"},
        {"--width", nullptr, "N",
         "the art at most N terminal cells wide: each character takes two cells, so this is --columns N/2 "
         "(2 .. 2000000)"},
        {"--fit", nullptr, nullptr,
         "fit the art into the terminal: at most its width in cells (two a character) and one line less than its "
         "height, so the prompt after it leaves the top in sight; the default when standard output is a terminal "
         "and no size is given"},
        {"--seed", nullptr, "S",
         "seed of the random choice among the characters of a table cell, a number 0 .. 18446744073709551615; "
         "the same arguments and seed give the same bytes (default: the clock). In a batch each picture's "
         "seed is derived from S and its name (see below)"},
        {"--pick", nullptr, "RULE",
         "how characters are picked: standard (default) by each block's darkness and direction, a random one of "
         "the table cell's characters; fine by the ink of each character as the program draws it (antialiased, 12 and 16 pixels), the "
         "nearest to the block's tones on up to 4 x 4 parts of it, with the tone error carried to the "
         "neighbouring blocks (no random choice, so --seed makes no difference)"},
        {"--invert", nullptr, nullptr,
         "for light characters on a dark background: each block is picked as if its tone were inverted, so the "
         "lightest blocks take the densest characters"},
        {"--contrast", nullptr, "RANGE",
         "how far the tones reach with --pick standard: table (default) maps darkness onto the table's rows 0 to "
         "its last; full gives white the lightest and black the densest row that holds characters and spreads the "
         "tones between over the rows that hold some, carrying what a character inks too much or too little to "
         "the next block, so a table with solid symbols (one that build-table builds dark) gives dark greys as a mix instead of "
         "a jump (the fine rule always reaches its densest character)"},
        {"--bold", nullptr, nullptr,
         "the art's bold weight: the fine rule picks by each character's ink drawn bold, and the html, png, jpg "
         "and pdf formats draw it bold (use a table that build-table measured with --bold)"},
        {"--no-auto-orient", nullptr, nullptr,
         "convert a JPEG, TIFF or WebP as its rows are stored, ignoring its orientation (the art of earlier "
         "versions)"},
        {"--max-pixels", nullptr, "N",
         "refuse pictures of more than N pixels (1 .. 268435456, the default), before their memory is taken; "
         "a stream read (a FIFO, standard input) may hold at most 8 x N bytes + 16 MiB"},
        {"--encoding", nullptr, "ENC",
         "sjis: the bytes the program saves; utf-8: converted for a terminal, lines ended by LF (default: utf-8 "
         "when standard output is a terminal and the locale's encoding is UTF-8, else sjis)"},
        {"--ambiguous-wide", nullptr, nullptr,
         "UTF-8 text may use characters of ambiguous East Asian width (Greek, Cyrillic, box drawing, ※, ■, ...), "
         "for a terminal set to draw them two cells wide; without it such text picks only characters every "
         "terminal draws wide, so the rows line up"},
        {"--crlf", nullptr, nullptr, "end lines with CR LF (the default for sjis)"},
        {"--lf", nullptr, nullptr, "end lines with LF (the default for utf-8 and html)"},
        {"--format", nullptr, "FMT",
         "text (default); html: a UTF-8 page with the art in a <pre> block; png, jpg, pdf: the art drawn as the "
         "document page's export draws it"},
        {"--size", nullptr, "WxH", "the drawn picture's size (default: 1280x960, or 960x1280 for an art of fewer "
                                   "columns than rows); at most 268435456 pixels"},
        {"--cell", nullptr, "PX", "draw the whole art at PX pixels a character (1 .. 16384) instead"},
        {"-o", nullptr, "OUT",
         "write the art to OUT: a file is replaced safely, a device, FIFO or terminal is written directly, \"-\" is "
         "standard output (default; png, jpg and pdf are not written to a terminal)"},
        {"--outdir", nullptr, "DIR", "write a batch's files into DIR (created), not beside the pictures"},
        {"--force", "-f", nullptr,
         "a batch replaces files that are already there (without it they are reported and kept)"},
        {"--update", "-u", nullptr,
         "a batch converts only the pictures newer than their file (or without one); the others are counted "
         "as up to date"},
        {"--recursive", "-r", nullptr, "convert the pictures in the folders given, and their subfolders"},
        {"--jobs", "-j", "N", "convert N pictures at a time (default: the number of processors)"},
        {"--quiet", "-q", nullptr, "no progress line"},
        {"--verbose", "-v", nullptr,
         "report each picture's block size and seed on standard error, and let the messages of the libraries "
         "the program uses (Qt, libpng, libtiff) through"},
    },
    "When the first bytes name no kind, the JPEG decoder reads a picture whose\n"
    "name's text after its first \".\", or after its last \".\", is jpg or jpeg\n"
    "(ASCII case ignored); any other name goes by its last extension.\n"
    "\n"
    "On a terminal: when standard output is a terminal, the art is fitted to it\n"
    "(--fit) unless --block, --columns, --rows or --width is given, and written in\n"
    "UTF-8 with LF line ends when the locale's encoding is UTF-8 (LANG, LC_ALL,\n"
    "LC_CTYPE) and --encoding is not given. A file or a pipe gets Shift-JIS with\n"
    "CR LF, the bytes the window reads. UTF-8 text picks only characters of East\n"
    "Asian width W or F, which every terminal draws two cells wide (the nearest\n"
    "row's wide character of the same class stands in for the others), unless\n"
    "--ambiguous-wide.\n"
    "\n"
    "Batch seeds: with --seed S, the picture named NAME (its file name without the\n"
    "folder) is converted with the seed splitmix64(S xor fnv1a64(NAME)), where\n"
    "fnv1a64 is the 64-bit FNV-1a hash of the name's bytes and splitmix64 the output\n"
    "step of the SplitMix64 generator (add 0x9e3779b97f4a7c15, then mix); -v prints\n"
    "it. So 'convert --seed THAT PICTURE' alone gives the same bytes. Without --seed,\n"
    "S comes from the clock.\n"
    "\n"
    "A progress line (done/total, pictures per second, time left) is drawn on\n"
    "standard error when it is a terminal, unless -q.\n"
    "\n"
    "Exit status: 0 done; 1 the program's error, or any picture of a batch failed or\n"
    "was not written (messages on standard error, with the count at the end); 2 wrong\n"
    "arguments, also png, jpg or pdf to standard output on a terminal. A\n"
    "reader that closes the pipe early ends the run quietly with status 0; an\n"
    "interrupted run leaves no partial file.\n",
};

// Maps the --format word to its enum value. A word that matches none of the tests ends as Text, so
// a new format needs a test here as well as an entry in the list ReadSettings gives ChoiceValue.
ArtFormat FormatNamed(const std::string& name)
{
    if (name == "html") {
        return ArtFormat::Html;
    }
    if (name == "png") {
        return ArtFormat::Png;
    }
    if (name == "jpg") {
        return ArtFormat::Jpg;
    }
    if (name == "pdf") {
        return ArtFormat::Pdf;
    }
    return ArtFormat::Text;
}

// Builds the settings from the arguments alone, without looking at the terminal or the pictures.
// Options that would silently override each other raise UsageError here, so later code may rely on
// at most one of them being set. An option not given leaves its field at the default of
// ConvertSettings or sets the default named here.
ConvertSettings ReadSettings(const ParsedArguments& args)
{
    ConvertSettings s;
    // The name is resolved to a place once, here; TableFor later loads whatever this stored.
    s.setFile = FindSetFile(args.Value("--set", "MSG.dll"), ProgramFoldersFromEnvironment());
    s.autoOrient = !args.Has("--no-auto-orient");
    // Without the option maxPixels stays 0, which stands for the full limit, so a user's value has
    // to start at 1.
    if (args.Has("--max-pixels")) {
        s.maxPixels = IntValue("--max-pixels", args.Value("--max-pixels"), 1, static_cast<int>(SourcePicture::kMaxPixels));
    }
    s.picking = ChoiceValue("--pick", args.Value("--pick", "standard"), {"standard", "fine"}) == "fine"
                    ? CharacterPicking::Fine
                    : CharacterPicking::Standard;
    if (args.Has("--block")) {
        // Parsed without a range, unlike the other numbers, because 0 and negative sizes are valid
        // and ask for an empty result. Storing 0 still counts as a given size, since SizingOf
        // tests whether blockSize holds a value and not what it is.
        int n = 0;
        if (!TryStrToInt(args.Value("--block"), n)) {
            throw UsageError("--block needs an integer, not '" + args.Value("--block") + "'");
        }
        s.blockSize = n;
        // SizingOf looks at blockSize first and would ignore the limits without a word, so the
        // combination is refused.
        if (args.Has("--columns") || args.Has("--rows")) {
            throw UsageError("--block and --columns or --rows cannot be given together");
        }
        if (args.Has("--width") || args.Has("--fit")) {
            throw UsageError("--block and --width or --fit cannot be given together");
        }
    }
    // Both options write s.columns, and the one read last would win. Either of them may still be
    // combined with --rows.
    if (args.Has("--columns") && args.Has("--width")) {
        throw UsageError("--columns and --width cannot be given together (--width N is --columns N/2)");
    }
    // --fit sets both limits in ApplyTerminal and would overwrite whatever these options had
    // stored.
    if (args.Has("--fit") && (args.Has("--columns") || args.Has("--rows") || args.Has("--width"))) {
        throw UsageError("--fit and --columns, --rows or --width cannot be given together");
    }
    if (args.Has("--columns")) {
        s.columns = IntValue("--columns", args.Value("--columns"), 1, 1000000);
    }
    if (args.Has("--width")) {
        // A character takes two cells and an odd cell is dropped: --width 81 gives 40 columns. The
        // lower bound of 2 keeps the result at 1 or more, since 0 columns would mean no limit; the
        // upper bound gives 1000000, the most --columns takes.
        s.columns = IntValue("--width", args.Value("--width"), 2, 2000000) / 2;
    }
    if (args.Has("--rows")) {
        s.rows = IntValue("--rows", args.Value("--rows"), 1, 1000000);
    }
    if (args.Has("--seed")) {
        // The field is optional so that seed 0 differs from no seed; when it stays empty,
        // RunSingle seeds from the clock.
        s.seed = Uint64Value("--seed", args.Value("--seed"));
    }
    s.invert = args.Has("--invert");
    s.bold = args.Has("--bold");
    s.contrast = ChoiceValue("--contrast", args.Value("--contrast", "table"), {"table", "full"}) == "full"
                     ? Contrast::Full
                     : Contrast::Table;
    // Shift-JIS is only a provisional default: ApplyTerminal may still switch to UTF-8 when
    // --encoding was not given.
    s.style.utf8 = ChoiceValue("--encoding", args.Value("--encoding", "sjis"), {"sjis", "utf-8"}) == "utf-8";
    // With both given, --crlf would win in the expression below, so the pair is refused.
    if (args.Has("--crlf") && args.Has("--lf")) {
        throw UsageError("--crlf and --lf cannot be given together");
    }
    // Read before the line ends are chosen, because their default depends on both the format and
    // the encoding: --format html without --crlf gets LF although utf8 is still false.
    s.format = FormatNamed(ChoiceValue("--format", args.Value("--format", "text"), {"text", "html", "png", "jpg", "pdf"}));
    // CR LF is what the program saves; UTF-8 text and pages take the terminal's LF.
    s.style.crlf = args.Has("--crlf") || (!args.Has("--lf") && !s.style.utf8 && s.format == ArtFormat::Text);
    const bool drawn = DrawnKind(s.format).has_value();
    if ((args.Has("--size") || args.Has("--cell")) && !drawn) {
        throw UsageError("--size and --cell are for --format png, jpg or pdf");
    }
    if (args.Has("--size") && args.Has("--cell")) {
        throw UsageError("--size and --cell cannot be given together");
    }
    // The two numbers go straight into s.size. With neither --size nor --cell it stays as DrawSize
    // starts out.
    if (args.Has("--size")) {
        SizeValue("--size", args.Value("--size"), 1 << 30, s.size.width, s.size.height);
    }
    if (args.Has("--cell")) {
        s.size.cell = IntValue("--cell", args.Value("--cell"), 1, 16384);
    }
    s.out = args.Value("-o");
    // An empty name, as from an unset shell variable in -o "$OUT", would otherwise mean standard
    // output.
    if (args.Has("-o") && s.out.empty()) {
        throw UsageError("-o needs a file name");
    }
    s.outdir = args.Value("--outdir");
    // RunConvert takes an empty outdir as not given, so --outdir "" would turn a batch of one
    // picture into a single run that writes to standard output.
    if (args.Has("--outdir") && s.outdir.empty()) {
        throw UsageError("--outdir needs a folder name");
    }
    s.recursive = args.Has("--recursive");
    s.force = args.Has("--force");
    s.update = args.Has("--update");
    // The two rules disagree about a file that is newer than its picture: --force replaces it,
    // --update leaves it.
    if (s.force && s.update) {
        throw UsageError("--force and --update cannot be given together");
    }
    // Accepted with any format and encoding; TableFor looks at it only for UTF-8 text, so
    // elsewhere it does not change the table.
    s.ambiguousWide = args.Has("--ambiguous-wide");
    // 0 is kept to mean the number of processors, which is why a user's value starts at 1.
    s.jobs = args.Has("--jobs") ? IntValue("--jobs", args.Value("--jobs"), 1, 1024) : 0;
    s.quiet = args.Has("--quiet");
    s.verbose = args.Has("--verbose");
    return s;
}

// The terminal's size in cells, from the first of standard output, standard error and
// standard input that is a terminal and knows its size; false when none does.
bool TerminalSize(int& columns, int& rows)
{
    // Standard output comes first because the art may be shown there. The other two let --fit work
    // when it is redirected: convert --fit a.png > art.txt can still take the size from the
    // terminal on standard error.
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
        winsize size {};
        // A terminal can answer the request successfully and still report 0 columns or rows; it is
        // passed over like a failed one and the next descriptor is tried.
        if (::isatty(fd) == 1 && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
            // The two results are written only on success, so on false the caller's values are
            // unchanged.
            columns = size.ws_col;
            rows = size.ws_row;
            return true;
        }
    }
    return false;
}

// True when the locale the user set (LC_ALL, LC_CTYPE, LANG) encodes text as UTF-8. The
// program's own locale is left as it was.
bool LocaleIsUtf8()
{
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // Copied because a later setlocale call may overwrite or free the string the pointer refers
    // to.
    const std::string saved = current != nullptr ? current : "C";
    bool utf8 = false;
    // The empty name takes the locale from the environment. When that fails, setlocale returns
    // null and leaves the current locale in place, so nl_langinfo would describe the wrong one and
    // the names are examined instead.
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const std::string codeset = nl_langinfo(CODESET);
        // Both spellings are accepted, as systems differ in how they name the codeset.
        utf8 = codeset == "UTF-8" || codeset == "utf8";
    } else {
        // A locale named but not installed on this system (LANG=ja_JP.UTF-8 without its
        // data): the terminal it was set for still speaks what its name says.
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* value = std::getenv(variable);
            // The variables are tried in the order of precedence setlocale uses, and an empty one
            // counts as unset.
            if (value != nullptr && *value != '\0') {
                // Lower case lets ja_JP.UTF-8 and ja_JP.utf8 both match. The dot ties the match to
                // the codeset part of the name.
                const std::string name = AsciiLower(value);
                utf8 = name.find(".utf-8") != std::string::npos || name.find(".utf8") != std::string::npos;
                // The first variable that is set decides, even against UTF-8: with
                // LC_ALL=ja_JP.SJIS, a LANG of en_US.UTF-8 is not consulted.
                break;
            }
        }
    }
    // The locale belongs to the whole process, so it is put back on both paths, and only after
    // nl_langinfo has been asked.
    std::setlocale(LC_CTYPE, saved.c_str());
    return utf8;
}

// What changes when the art goes to a terminal: one picture written as text to standard
// output, a terminal, is written in the terminal's UTF-8 with LF (unless --encoding says) and
// fitted to it (unless a size is given). --fit given fits to whichever terminal the process
// has, and is refused without one.
void ApplyTerminal(ConvertSettings& settings, const ParsedArguments& args, bool batch)
{
    // A batch writes files, so it does not count as going to the terminal even when standard
    // output is one.
    const bool toTerminal = !batch && settings.format == ArtFormat::Text && IsStandardOutput(settings.out) &&
                            ::isatty(STDOUT_FILENO) == 1;
    // Setting utf8 also changes which characters may be picked, since TableFor then keeps only the
    // wide ones unless --ambiguous-wide is given.
    if (toTerminal && !args.Has("--encoding") && LocaleIsUtf8()) {
        settings.style.utf8 = true;
        // ReadSettings may have turned CR LF on as the Shift-JIS default. For UTF-8 it stays only
        // when the user asked for it.
        settings.style.crlf = args.Has("--crlf");
    }
    const bool sized = args.Has("--block") || args.Has("--columns") || args.Has("--rows") || args.Has("--width");
    // Fitting goes on in two cases: --fit was given, whatever the output is, or the art goes to a
    // terminal with no size asked for. A plain run into a pipe returns here and keeps the window's
    // block size.
    if (!args.Has("--fit") && (sized || !toTerminal)) {
        return;
    }
    int columns = 0;
    int rows = 0;
    if (!TerminalSize(columns, rows)) {
        if (args.Has("--fit")) {
            throw UsageError("--fit needs a terminal, and none of standard output, error and input is one");
        }
        return;  // a terminal that tells no size: the size the window would take
    }
    // A terminal of 80 x 24 cells gives 40 columns and 23 rows. The floor of 1 matters because 0
    // would mean no limit: a terminal one row high would otherwise leave the art's height
    // unlimited.
    settings.columns = std::max(columns / 2, 1);
    settings.rows = std::max(rows - 1, 1);
}

// Runs the checks that need no picture data first, then converts in memory and writes last. It
// returns 0 or throws, so there is no failure status to look for. The caller must have called
// PrepareArtDrawing for drawn formats.
int RunSingle(const ConvertSettings& settings, const std::string& name)
{
    // The window's order: the set file at start-up, then the picture when it is chosen.
    const CharacterTable table = TableFor(settings);
    if (name != "-") {
        // An empty string means nothing is wrong with the name; any other text is the message to
        // raise.
        const std::string problem = NamedInputProblem(name, false);
        if (!problem.empty()) {
            throw EPlatformError(problem);
        }
    }
    // -o is replaced as the user asked, but never when it is the picture itself; found before
    // the picture is read, as is a file that cannot be written.
    InputFiles inputs;
    // Standard input may be a file redirected in, so it is registered too and -o is checked
    // against it in the same way.
    if (name == "-") {
        inputs.AddStandardInput();
    } else {
        inputs.Add(name);
    }
    if (inputs.Holds(settings.out)) {
        throw EPlatformError(FormatMessage(kOutputIsInputMessage, settings.out));
    }
    CheckOutputWritable(settings.out);
    const PictureInput picture = name == "-" ? ReadStandardInputPicture() : NamedPicture(name);
    RandomGenerator random;
    std::uint64_t seed = 0;
    if (settings.seed) {
        // Used as given, not mixed with the picture's name as a batch does. That is what lets the
        // seed a batch prints with -v reproduce the same art here.
        seed = *settings.seed;
        random.Seed(seed);
    } else {
        // settings.seed stays empty in this case, so the -v report below names no seed.
        random.SeedFromClock();
    }
    // The cache is kept in a local because fine points to a picker obtained from it and is used
    // until the conversion ends. PrepareArtDrawing is passed as a function, not called here, since
    // a text run has not called it before.
    FinePickerCache fineCache(FinePickerCache::DefaultInkFolder(), PrepareArtDrawing, settings.bold);
    // ConvertOnePicture takes a null picker as the standard rule, so the pointer also carries the
    // choice of rule.
    FinePicker* fine = fineCache.PickerFor(settings.picking, table);
    std::optional<ConvertedArt> art;
    try {
        // No thread count is passed, so the default of 0 applies and a second reading thread may
        // be used.
        art = ConvertOnePicture(settings, table, picture, random, fine);
    } catch (const EPlatformError& error) {
        // The picture's error names it, as a batch's does ("NAME: JPEG エラー #43: ...");
        // standard input's messages, and those that name the file, say where they come
        // from themselves.
        if (name == "-" || std::string(error.what()).find(picture.shownName) != std::string::npos) {
            // Rethrows the same exception with its message unchanged, so the name does not appear
            // twice.
            throw;
        }
        throw EPlatformError(picture.shownName + ": " + error.what());
    }
    if (settings.verbose) {
        const std::string report = PictureReport(picture, *art, settings.seed) + "\n";
        // Goes to standard error because standard output may be carrying the art itself.
        std::fwrite(report.data(), 1, report.size(), stderr);
    }
    // Reached only after the whole conversion has succeeded, so a picture that fails leaves an
    // existing output as it was.
    WriteOutput(settings.out, art->bytes);
    return 0;
}

}  // namespace

// Entry point of the command. RunParsed calls the lambda with the parsed arguments, and the
// lambda's result is the exit status: 0 from RunSingle, 0 or 1 from RunBatch.
int RunConvert(const std::vector<std::string>& args)
{
    return RunParsed(kConvertCommand, args, [](const ParsedArguments& parsed) {
        ConvertSettings settings = ReadSettings(parsed);
        // One limit for the whole run, set before any picture is read.
        SetPixelLimit(settings.maxPixels);
        const std::vector<std::string>& pictures = parsed.Positional();
        if (pictures.empty()) {
            throw UsageError("no picture given");
        }
        // One picture is also a batch when -r or --outdir is given: convert a.png writes to
        // standard output, but convert --outdir d a.png writes d/a.txt.
        const bool batch = pictures.size() > 1 || settings.recursive || !settings.outdir.empty();
        // Has to come before the table is loaded or a picture is sized, as it may change the
        // encoding and both limits. For a batch only --fit has an effect.
        ApplyTerminal(settings, parsed, batch);
        // Set before PrepareArtDrawing and the conversions below, so that the libraries' messages
        // are already governed by --verbose when those run.
        ShowLibraryMessages(settings.verbose);
        const bool drawn = DrawnKind(settings.format).has_value();
        // Checked here and not in ReadSettings because it depends on whether the run is a batch,
        // whose pictures go to files.
        if (!batch && drawn && IsStandardOutput(settings.out) && ::isatty(STDOUT_FILENO) == 1) {
            throw UsageError("--format " + parsed.Value("--format") +
                             " writes a picture, which a terminal cannot show; name a file with -o FILE or "
                             "redirect standard output (> FILE)");
        }
        if (!batch) {
            if (drawn) {
                // Done once before RunSingle, which does not do it for drawn formats itself.
                PrepareArtDrawing();
            }
            // The first element exists because an empty list was refused above.
            return RunSingle(settings, pictures[0]);
        }
        // This also refuses -o - for a batch, since "-" is not an empty name.
        if (!settings.out.empty()) {
            throw UsageError("-o names one output; a batch writes beside the pictures or into --outdir");
        }
        // A batch names each output after its picture, and standard input has no name to use.
        for (const std::string& picture : pictures) {
            if (picture == "-") {
                throw UsageError("standard input can only be the one picture of a run");
            }
        }
        return RunBatch(settings, pictures);
    });
}
