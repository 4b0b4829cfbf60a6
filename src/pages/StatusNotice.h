#pragma once
// Short notices of a page in its window's status bar (none without a main window).
struct CLabelData;
class CSleevixDoc;
class QString;
class QWidget;

void ShowStatusNotice(QWidget* page, const QString& message);

// Before an edit whose result is `next`: when undo could not bring the label
// back from it (the history cannot keep both), says so. Returns whether it did.
bool AnnounceIfNotUndoable(QWidget* page, const CSleevixDoc& doc, const CLabelData& next);
