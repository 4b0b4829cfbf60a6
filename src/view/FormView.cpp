#include "view/FormView.h"

#include "doc/SleevixDoc.h"
#include "view/SleevixView.h"

CFormView::CFormView(CSleevixDoc* doc, QWidget* parent) : QWidget(parent), m_pDocument(doc)
{
    if (m_pDocument) {
        connect(m_pDocument, &CSleevixDoc::edited, this, [this] {
            if (!IsEditing())
                OnDocumentEdited();
        });
    }
}

CSleevixView* CFormView::LabelView() const
{
    return m_pLabelView;
}

void CFormView::SetLabelView(CSleevixView* view)
{
    m_pLabelView = view;
}
