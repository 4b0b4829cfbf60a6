// The sleevix-gui program: the window, printing, export, sheets and --help.
// The sleevix launcher (main.cpp) starts it with the user's own arguments.
#include "app/SleevixApp.h"

int main(int argc, char** argv)
{
    return RunSleevix(argc, argv);
}
