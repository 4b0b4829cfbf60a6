#pragma once
// Test set-up of a document's fields: SetUpFields(doc)->m_strText = ...; gives
// the document that design as if it had been opened so (CSleevixDoc::ResetTo:
// no undo step, unmodified). Edits under test go through CSleevixDoc::Edit.
#include "doc/SleevixDoc.h"

class SetUpFields {
public:
    explicit SetUpFields(CSleevixDoc& doc) : m_doc(doc), m_data(doc.Data()) { }
    ~SetUpFields() { m_doc.ResetTo(std::move(m_data)); }
    SetUpFields(const SetUpFields&) = delete;
    SetUpFields& operator=(const SetUpFields&) = delete;
    CLabelData* operator->() { return &m_data; }
    CLabelData& operator*() { return m_data; }

private:
    CSleevixDoc& m_doc;
    CLabelData m_data;
};

// The label type applied to doc's fields as opening a file applies it, as a
// set-up (ReadFile does this itself; Load does not).
inline bool ApplyTypeAsOpened(CSleevixDoc& doc)
{
    return ApplyLabelType(*SetUpFields(doc), LabelTypeApply::Opened);
}
