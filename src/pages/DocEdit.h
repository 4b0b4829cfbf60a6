#pragma once
// One edit of the document by a page, written once. A handler opens a DocEdit,
// returns when it was refused, and changes the copy of the fields that Data()
// gives; the end of the scope hands the copy to the document's one edit call
// (CSleevixDoc::Edit), which applies the rules, records the undo step and
// announces what changed: the label view redraws and the other pages show the
// new values. The page itself is not told of its own edit.
#include "doc/SleevixDoc.h"
#include "view/FormView.h"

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
        m_data = doc->Data();
        m_pPage->BeginEdit();
    }
    ~DocEdit()
    {
        if (!m_pDoc)
            return;
        m_pDoc->Edit([this](CLabelData& d) { d = std::move(m_data); }, m_strMergeKey);
        if (m_pPage)
            m_pPage->EndEdit();
    }
    DocEdit(const DocEdit&) = delete;
    DocEdit& operator=(const DocEdit&) = delete;

    // False when the edit was refused: the handler then changes nothing.
    explicit operator bool() const { return m_pDoc != nullptr; }
    // The fields as the edit leaves them.
    CLabelData& Data() { return m_data; }

private:
    QPointer<CFormView> m_pPage;
    CSleevixDoc* m_pDoc = nullptr;
    CLabelData m_data;
    QString m_strMergeKey;
};
