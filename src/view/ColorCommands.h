#pragma once
// The label's colour commands: let the user pick a new value for one of the
// document's colours in the colour picker.
#include "platform/WinTypes.h"

class QWidget;

// Opens the colour picker on the field's colour. On OK stores the chosen colour
// in the field and returns true; on Cancel leaves the field alone and returns false.
bool RunColorCommand(COLORREF& field, QWidget* parent = nullptr);
