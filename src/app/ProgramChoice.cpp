#include "app/ProgramChoice.h"

#include <cstdio>

bool IsHeadlessCommand(int argc, char** argv)
{
    return CheckCommandLine(argc - 1, argv + 1).headless;
}

bool HeadlessCommandPaints(int argc, char** argv)
{
    return CheckCommandLine(argc - 1, argv + 1).paints;
}

const char* ProgramFile(Program program)
{
    switch (program) {
    case Program::Doc:
        return kDocProgram;
    case Program::Export:
        return kExportProgram;
    case Program::None:
    case Program::Gui:
        break;
    }
    return kGuiProgram;
}

const char* ProgramFor(int argc, char** argv)
{
    return ProgramFile(CheckCommandLine(argc - 1, argv + 1).program);
}

int RejectUnknownOptions(int argc, char** argv)
{
    const CommandLineCheck check = CheckCommandLine(argc - 1, argv + 1);
    if (!check.unknown)
        return -1;
    std::fprintf(stderr, "sleevix: unknown option \"%s\" (see sleevix --help)\n", check.unknown);
    return 2;
}
