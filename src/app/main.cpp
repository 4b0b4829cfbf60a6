#include "app/SleevixApp.h"

int main(int argc, char** argv)
{
    return RunSleevix(argc, argv);
}
