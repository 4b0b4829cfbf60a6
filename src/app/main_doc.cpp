// The sleevix-doc module: --info and --set. It links QtCore alone, and the
// sleevix launcher (main.cpp) loads it into its own process and calls this
// entry with the user's own arguments, so these commands start about as fast
// as a bare QtCore program.
#include "app/DocCommands.h"

extern "C" __attribute__((visibility("default"))) int SleevixDocMain(int argc, char** argv)
{
    return RunDocProgram(argc, argv);
}
