#pragma once
// The factory that gives dialog templates their flat controls: every drop-down
// list becomes a CFlatComboBox, push-like flat check boxes and radio buttons a
// CFlatCheckButton, and the listed push buttons and single-line edits become
// CHoverButtons and CFlatEdits. Everything else is left to the builder.
#include "forms/DialogBuilder.h"

#include <QSet>

DlgFactory FlatControlFactory(const QSet<int>& hoverButtonIds = {}, const QSet<int>& flatEditIds = {});
