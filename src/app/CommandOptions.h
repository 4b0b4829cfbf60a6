#pragma once
// Every option of the command line in one table: its spelling, how many
// arguments after it belong to it, which program runs it, and its line in
// --help and the manual page. Plain C++ data without Qt or the C++ library:
// the sleevix launcher (main.cpp) reads it before any library is loaded, and
// every program's parser, --help and the manual page read the same rows.
#include <cstdint>

// What an option asks for; several spellings may share one (--help and -h).
enum class OptionId : std::uint8_t {
    Help,
    Version,
    Print,
    PrintTo,
    PrintToShort, // /pt FILE PRINTER: the arguments of --print-to the other way round
    Export,
    Dpi,
    Info,
    Set,
    From,
    Save,
    Sheet,
    PrintSheet,
    Merge,
    SaveEach,
    Paper,
    Landscape,
    Margin,
    Gap,
    Marks,
    Rotate,
    Stock,
    Start,
    ListStock,
    EndOfOptions, // "--": every argument after it is a file
};

enum class OptionRole : std::uint8_t {
    Builtin,  // --help, --version: answered before anything else is started
    Command,  // decides what runs (and so which program)
    Modifier, // changes the command it is given with
    Separator,
};

// The programs of an installation, from the lightest to the fullest; each
// command names the one that runs it (ProgramChoice.h names their files).
enum class Program : std::uint8_t { None, Doc, Export, Gui };

// Where --help and the manual page list a row.
enum class OptionSection : std::uint8_t { Usage, Options };

struct CommandOption {
    const char* name; // as typed
    OptionId id;
    OptionRole role;
    Program program;     // Builtin and Command rows: the program that runs it
    bool paints;         // a command that draws labels without a window
    std::uint8_t values; // arguments right after it that are its values, whatever they look like
    bool ignoreCase;     // "/P" is "/p"
    OptionSection section;
    const char* usage; // Usage rows: the whole form after "sleevix"; Options rows: the option and its values
    const char* help;  // one phrase for --help and the manual page
};

// The form without an option, listed first.
inline constexpr const char* kOpenUsage = "[FILE.slx]";
inline constexpr const char* kOpenHelp = "open the program, with FILE if given";

inline constexpr CommandOption kCommandOptions[] = {
    {"--print", OptionId::Print, OptionRole::Command, Program::Gui, false, 1, false, OptionSection::Usage,
     "--print FILE.slx", "print FILE on the default printer, then exit"},
    {"/p", OptionId::Print, OptionRole::Command, Program::Gui, false, 1, true, OptionSection::Usage, "/p FILE.slx",
     "the same as --print"},
    {"--print-to", OptionId::PrintTo, OptionRole::Command, Program::Gui, false, 1, false, OptionSection::Usage,
     "--print-to PRINTER FILE.slx", "print FILE on PRINTER, then exit"},
    {"/pt", OptionId::PrintToShort, OptionRole::Command, Program::Gui, false, 2, true, OptionSection::Usage,
     "/pt FILE.slx PRINTER", "the same as --print-to PRINTER FILE.slx"},
    {"--export", OptionId::Export, OptionRole::Command, Program::Export, true, 2, false, OptionSection::Usage,
     "--export OUT FILE.slx [--dpi N]",
     "render FILE at true size to OUT (.png at N dpi, default 300; .pdf or .svg as vectors)"},
    {"--info", OptionId::Info, OptionRole::Command, Program::Doc, false, 0, false, OptionSection::Usage,
     "--info FILE.slx", "print the document's fields as JSON"},
    {"--set", OptionId::Set, OptionRole::Command, Program::Doc, false, 0, false, OptionSection::Usage,
     "--set KEY=VALUE... [--from FILE.slx] --save OUT.slx", "start from FILE (or a new label), set fields, save OUT"},
    {"--sheet", OptionId::Sheet, OptionRole::Command, Program::Export, true, 1, false, OptionSection::Usage,
     "--sheet OUT.pdf [SHEET OPTIONS] FILE.slx[:COPIES]...",
     "put labels (COPIES of each, default 1) on pages of OUT.pdf"},
    {"--print-sheet", OptionId::PrintSheet, OptionRole::Command, Program::Gui, true, 0, false, OptionSection::Usage,
     "--print-sheet [--print-to PRINTER] [SHEET OPTIONS] FILE.slx[:COPIES]...",
     "print the labels, as --sheet places them, on the default printer (or PRINTER)"},
    {"--merge", OptionId::Merge, OptionRole::Command, Program::Export, true, 1, false, OptionSection::Usage,
     "--merge TABLE.csv --from TEMPLATE.slx (--sheet OUT.pdf | --save-each DIR) [SHEET OPTIONS]",
     "one label per table row: the header names the fields (as for --set), an empty cell keeps the "
     "template's value; picture paths are relative to the table"},
    {"--list-stock", OptionId::ListStock, OptionRole::Command, Program::Doc, false, 0, false, OptionSection::Usage,
     "--list-stock [TEXT]",
     "list the label stock whose brand, part or description holds every word of TEXT, one a line: id, "
     "description, label size, labels per sheet, page"},
    {"--help", OptionId::Help, OptionRole::Builtin, Program::Doc, false, 0, false, OptionSection::Usage, "--help",
     "show this text, then exit"},
    {"--version", OptionId::Version, OptionRole::Builtin, Program::Doc, false, 0, false, OptionSection::Usage,
     "--version", "print the program's version, then exit"},

    {"-h", OptionId::Help, OptionRole::Builtin, Program::Doc, false, 0, false, OptionSection::Options, "-h",
     "the same as --help"},
    {"--dpi", OptionId::Dpi, OptionRole::Modifier, Program::None, false, 1, false, OptionSection::Options, "--dpi N",
     "with --export: the resolution of a PNG, in dots per inch (default 300)"},
    {"--from", OptionId::From, OptionRole::Modifier, Program::None, false, 1, false, OptionSection::Options,
     "--from FILE.slx", "with --set: the document to start from; with --merge: the template of every label"},
    {"--save", OptionId::Save, OptionRole::Modifier, Program::None, false, 1, false, OptionSection::Options,
     "--save OUT.slx", "with --set: where the document is saved"},
    {"--save-each", OptionId::SaveEach, OptionRole::Modifier, Program::None, false, 1, false, OptionSection::Options,
     "--save-each DIR", "with --merge: write one .slx per row into DIR, named from a \"file\" column or numbered"},
    {"--paper", OptionId::Paper, OptionRole::Modifier, Program::None, false, 1, false, OptionSection::Options,
     "--paper a4|letter", "sheet option: the paper (default a4)"},
    {"--landscape", OptionId::Landscape, OptionRole::Modifier, Program::None, false, 0, false, OptionSection::Options,
     "--landscape", "sheet option: the paper turned on its side"},
    {"--margin", OptionId::Margin, OptionRole::Modifier, Program::None, false, 1, false, OptionSection::Options,
     "--margin MM", "sheet option: the margin around the labels, in millimetres (default 10)"},
    {"--gap", OptionId::Gap, OptionRole::Modifier, Program::None, false, 1, false, OptionSection::Options, "--gap MM",
     "sheet option: the gap between labels, in millimetres (default 4)"},
    {"--marks", OptionId::Marks, OptionRole::Modifier, Program::None, false, 0, false, OptionSection::Options,
     "--marks", "sheet option: crop marks in the gaps"},
    {"--rotate", OptionId::Rotate, OptionRole::Modifier, Program::None, false, 0, false, OptionSection::Options,
     "--rotate", "sheet option: turn labels by 90 degrees when more then fit on a page"},
    {"--stock", OptionId::Stock, OptionRole::Modifier, Program::None, false, 1, false, OptionSection::Options,
     "--stock \"BRAND PART\"",
     "sheet option: print into the label positions of this pre-cut stock (as --list-stock names it), on its page"},
    {"--start", OptionId::Start, OptionRole::Modifier, Program::None, false, 1, false, OptionSection::Options,
     "--start N", "with --stock: the first free position of the first sheet, counting from 1 (default 1)"},
    {"--", OptionId::EndOfOptions, OptionRole::Separator, Program::None, false, 0, false, OptionSection::Options, "--",
     "every argument after it is a file, even one whose name starts with a dash"},
};

// The row spelled as arg, or nullptr. Only whole arguments match.
const CommandOption* FindCommandOption(const char* arg);
// The first row of id: the spelling that --help and messages use.
const CommandOption& CommandOptionRow(OptionId id);

// How the arguments of a command line (without the program name) read by the
// table. An argument that starts with a dash and is no option, before "--" and
// not the value of an option, is an unknown option; a lone "-" is a file.
enum class ArgumentKind : std::uint8_t { Option, Value, Plain, Unknown };
struct ScannedArgument {
    ArgumentKind kind = ArgumentKind::Plain;
    const CommandOption* option = nullptr; // Option: its row; Value: the option it belongs to
};
class ArgumentScanner {
public:
    ArgumentScanner(int count, const char* const* args) : m_count(count), m_args(args) { }
    // The kind of the next argument; false after the last.
    bool Next(ScannedArgument& out);

private:
    int m_count;
    const char* const* m_args;
    int m_next = 0;
    int m_valuesLeft = 0;
    const CommandOption* m_owner = nullptr;
    bool m_endOfOptions = false;
};

// What a whole command line asks for, by the table.
struct CommandLineCheck {
    const char* unknown = nullptr;          // the first unknown option, if any
    const CommandOption* builtin = nullptr; // --help or --version, when given
    Program program = Program::Gui;         // the program that runs it
    bool paints = false;                    // a command that draws without a window is given
    bool headless = false;                  // no window: a builtin, a Doc command, or one that paints
};
CommandLineCheck CheckCommandLine(int count, const char* const* args);
