#include "pages/StatusNotice.h"

#include "doc/SleevixDoc.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QString>

void ShowStatusNotice(QWidget* page, const QString& message)
{
    if (auto* frame = page ? qobject_cast<QMainWindow*>(page->window()) : nullptr)
        frame->statusBar()->showMessage(message);
}

bool AnnounceIfNotUndoable(QWidget* page, const CSleevixDoc& doc, const CLabelData& next)
{
    if (doc.History().Keeps(next))
        return false;
    ShowStatusNotice(page, QStringLiteral("This change is too large to keep for Undo: it cannot be undone."));
    return true;
}
