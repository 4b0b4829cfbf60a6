#include "app/CommandOptions.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr bool SameText(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

constexpr bool StartsWith(const char* text, const char* start)
{
    while (*start && *text == *start) {
        ++text;
        ++start;
    }
    return !*start;
}

// The usage of an option begins with its own name, so that --help and the
// manual page show the spelling the parsers match.
constexpr bool UsageNamesItsOption()
{
    for (const CommandOption& o : kCommandOptions) {
        if (!StartsWith(o.usage, o.name))
            return false;
    }
    return true;
}
static_assert(UsageNamesItsOption());

constexpr bool NoSpellingTwice()
{
    for (const CommandOption& a : kCommandOptions) {
        int same = 0;
        for (const CommandOption& b : kCommandOptions)
            same += SameText(a.name, b.name);
        if (same != 1)
            return false;
    }
    return true;
}
static_assert(NoSpellingTwice());

} // namespace

const CommandOption* FindCommandOption(const char* arg)
{
    for (const CommandOption& o : kCommandOptions) {
        if (o.ignoreCase ? !strcasecmp(arg, o.name) : !std::strcmp(arg, o.name))
            return &o;
    }
    return nullptr;
}

const CommandOption& CommandOptionRow(OptionId id)
{
    for (const CommandOption& o : kCommandOptions) {
        if (o.id == id)
            return o;
    }
    // Every id has a row (checked by the tests); keep the compiler content.
    return kCommandOptions[0];
}

bool ArgumentScanner::Next(ScannedArgument& out)
{
    if (m_next >= m_count)
        return false;
    const char* arg = m_args[m_next++];
    out = {};
    if (m_valuesLeft > 0) {
        --m_valuesLeft;
        out.kind = ArgumentKind::Value;
        out.option = m_owner;
        return true;
    }
    if (m_endOfOptions)
        return true;
    if (const CommandOption* o = FindCommandOption(arg)) {
        out.kind = ArgumentKind::Option;
        out.option = o;
        m_owner = o;
        m_valuesLeft = o->values;
        m_endOfOptions = o->id == OptionId::EndOfOptions;
        return true;
    }
    if (arg[0] == '-' && arg[1] != '\0')
        out.kind = ArgumentKind::Unknown;
    return true;
}

CommandLineCheck CheckCommandLine(int count, const char* const* args)
{
    CommandLineCheck check;
    Program chosen = Program::None;
    ArgumentScanner scanner(count, args);
    ScannedArgument a;
    for (int i = 0; scanner.Next(a); ++i) {
        if (a.kind == ArgumentKind::Unknown && !check.unknown)
            check.unknown = args[i];
        if (a.kind != ArgumentKind::Option)
            continue;
        const CommandOption& o = *a.option;
        if (o.role == OptionRole::Builtin && !check.builtin)
            check.builtin = &o;
        if (o.role == OptionRole::Command) {
            // The fullest program among the commands: it can report how they clash.
            if (o.program > chosen)
                chosen = o.program;
            check.paints = check.paints || o.paints;
            check.headless = check.headless || o.paints || o.program == Program::Doc;
        }
    }
    if (check.builtin) {
        chosen = check.builtin->program;
        check.headless = true;
    }
    check.program = chosen == Program::None ? Program::Gui : chosen;
    return check;
}
