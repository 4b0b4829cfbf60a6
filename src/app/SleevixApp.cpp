#include "app/SleevixApp.h"

#include "app/CommandLine.h"

#include <cstdio>

int RunSleevix(int argc, char** argv)
{
    if (IsHeadlessCommand(argc, argv))
        return RunHeadlessCommand(argc, argv);
    std::fprintf(stderr, "sleevix: the desktop window is not built yet\n");
    return 1;
}
