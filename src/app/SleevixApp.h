#pragma once
// Entry point: the headless commands (--export, --info, --set) run without a
// window; everything else starts the desktop program.
int RunSleevix(int argc, char** argv);
