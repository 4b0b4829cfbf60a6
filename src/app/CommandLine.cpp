#include "app/CommandLine.h"

#include <cstring>

bool IsHeadlessCommand(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--export") || !std::strcmp(argv[i], "--info") || !std::strcmp(argv[i], "--set"))
            return true;
    }
    return false;
}

int RunHeadlessCommand(int, char**)
{
    return 1;
}
