// The sleevix-doc program: --info and --set. It links QtCore alone, so these
// commands start about as fast as a bare QtCore program. The sleevix launcher
// (main.cpp) starts it with the user's own arguments.
#include "app/DocCommands.h"

int main(int argc, char** argv)
{
    return RunDocProgram(argc, argv);
}
