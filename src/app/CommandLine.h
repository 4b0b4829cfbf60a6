#pragma once
// The commands that need no window: --export, --info and --set.
bool IsHeadlessCommand(int argc, char** argv);
// Runs one of them (creating the application object on the offscreen platform when
// no display is available); returns the process exit code.
int RunHeadlessCommand(int argc, char** argv);
