#pragma once
// Marks the document modified when an edit actually changed what would be saved,
// so that re-choosing the value already shown does not ask to save on exit.
#include "doc/SleevixDoc.h"

#include <QByteArray>

class DocEdit {
public:
    explicit DocEdit(CSleevixDoc* doc) : m_pDoc(doc), m_before(doc ? doc->Save() : QByteArray()) {}
    DocEdit(const DocEdit&) = delete;
    DocEdit& operator=(const DocEdit&) = delete;

    // Sets the modified flag when the saved form of the document differs from
    // the one taken at construction; returns whether it did.
    bool Commit()
    {
        if (!m_pDoc || m_pDoc->Save() == m_before)
            return false;
        m_pDoc->SetModifiedFlag();
        return true;
    }

private:
    CSleevixDoc* m_pDoc;
    QByteArray m_before;
};
