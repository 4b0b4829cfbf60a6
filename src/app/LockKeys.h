#pragma once
// The state of the Caps Lock, Num Lock and Scroll Lock keys, where the window
// system tells it (X11); false when it does not.
bool QueryLockKeys(bool* caps, bool* num, bool* scroll);
