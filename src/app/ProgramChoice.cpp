#include "app/ProgramChoice.h"

#include <cstring>

namespace {

bool HasArgument(int argc, char** argv, const char* const* names)
{
    for (int i = 1; i < argc; ++i) {
        for (const char* const* n = names; *n; ++n) {
            if (!std::strcmp(argv[i], *n))
                return true;
        }
    }
    return false;
}

constexpr const char* kSheets[] = {"--sheet", "--print-sheet", "--merge", nullptr};
constexpr const char* kExport[] = {"--export", nullptr};
constexpr const char* kHelp[] = {"--help", "-h", nullptr};
constexpr const char* kDocument[] = {"--info", "--set", nullptr};

} // namespace

bool IsHeadlessCommand(int argc, char** argv)
{
    return HeadlessCommandPaints(argc, argv) || HasArgument(argc, argv, kHelp) || HasArgument(argc, argv, kDocument);
}

bool HeadlessCommandPaints(int argc, char** argv)
{
    // Sheets and merges draw labels too (fonts need the GUI application).
    return HasArgument(argc, argv, kExport) || HasArgument(argc, argv, kSheets);
}

const char* ProgramFor(int argc, char** argv)
{
    // --help lists the sheet commands too, whose code is in the full program.
    if (HasArgument(argc, argv, kHelp) || HasArgument(argc, argv, kSheets))
        return kGuiProgram;
    if (HasArgument(argc, argv, kExport))
        return kExportProgram;
    return HasArgument(argc, argv, kDocument) ? kDocProgram : kGuiProgram;
}
