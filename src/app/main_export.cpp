// The sleevix-export program: --export. It links the widget-free core (QtGui,
// QtSvg) but no widgets and no printing. The sleevix launcher (main.cpp) starts
// it with the user's own arguments.
#include "app/ExportCommand.h"

int main(int argc, char** argv)
{
    return RunExportProgram(argc, argv);
}
