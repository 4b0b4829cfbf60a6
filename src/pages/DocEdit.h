#pragma once
// One edit of the document by a page, written once. A handler opens a DocEdit,
// returns when it was refused, and changes the fields; the end of the scope does
// the rest: it marks the document modified when what would be saved changed (so
// re-choosing the value already shown does not ask to save on exit) and
// announces the edit, which the label view follows by redrawing and the other
// pages by showing the new values. The page itself is not told of its own edit.
#include "doc/SleevixDoc.h"
#include "view/FormView.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

class DocEdit {
public:
    // Most page commands do nothing without a label view to show the result; a
    // few keep the user's choice in the document regardless.
    enum class Needs { LabelView, DocumentOnly };

    // Keystrokes in one field pass a key naming it: they make one undo step
    // until the field loses focus or the typing pauses.
    explicit DocEdit(CFormView* page, Needs needs = Needs::LabelView, QString mergeKey = QString())
        : m_strMergeKey(std::move(mergeKey))
    {
        CSleevixDoc* doc = page ? page->GetDocument() : nullptr;
        if (!doc || (needs == Needs::LabelView && !page->LabelView()))
            return;
        m_pPage = page;
        m_pDoc = doc;
        m_before = doc->Save();
        m_pPage->BeginEdit();
    }
    ~DocEdit()
    {
        if (!m_pDoc)
            return;
        if (m_pDoc->Save() != m_before)
            m_pDoc->SetModifiedFlag();
        m_pDoc->DocumentEdited(m_strMergeKey);
        if (m_pPage)
            m_pPage->EndEdit();
    }
    DocEdit(const DocEdit&) = delete;
    DocEdit& operator=(const DocEdit&) = delete;

    // False when the edit was refused: the handler then changes nothing.
    explicit operator bool() const { return m_pDoc != nullptr; }
    CSleevixDoc& Doc() const { return *m_pDoc; }

private:
    QPointer<CFormView> m_pPage;
    CSleevixDoc* m_pDoc = nullptr;
    QByteArray m_before;
    QString m_strMergeKey;
};
