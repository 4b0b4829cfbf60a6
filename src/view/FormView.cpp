#include "view/FormView.h"

#include "doc/SleevixDoc.h"
#include "view/SleevixView.h"

CFormView::CFormView(CSleevixDoc* doc, QWidget* parent) : QWidget(parent), m_pDocument(doc)
{
    // A page is a form in the window colour, which the flat controls take as
    // their look at rest, whatever shade the tab pane behind it has.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    if (m_pDocument) {
        connect(m_pDocument, &CSleevixDoc::edited, this, [this](LabelFields which) {
            if (!IsEditing())
                OnDocumentEdited(which);
        });
        connect(m_pDocument, &CSleevixDoc::restored, this, [this] { OnDocumentRestored(); });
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
