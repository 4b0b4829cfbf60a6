#pragma once
// Base of the property pages: a widget bound to the one document that reloads
// its controls from the document on every New and Open (OnInitialUpdate), and
// follows edits made elsewhere (OnDocumentEdited).
#include "doc/LabelData.h"

#include <QPointer>
#include <QWidget>

class CSleevixDoc;
class CSleevixView;

class CFormView : public QWidget {
    Q_OBJECT
public:
    explicit CFormView(CSleevixDoc* doc, QWidget* parent = nullptr);
    CSleevixDoc* GetDocument() const { return m_pDocument; }
    // Called once after the page is created and again after every New and Open.
    virtual void OnInitialUpdate() { }

    // The label view the page's commands act on, given by the window that holds
    // both; null when there is none (or it has gone).
    CSleevixView* LabelView() const;
    void SetLabelView(CSleevixView* view);

    // True while one of this page's own edits is in progress (see DocEdit).
    bool IsEditing() const { return m_nEditDepth > 0; }
    void BeginEdit() { ++m_nEditDepth; }
    void EndEdit() { --m_nEditDepth; }

protected:
    // The document was edited by someone other than this page: show what
    // changed (which names the fields).
    virtual void OnDocumentEdited(LabelFields) { }
    // Undo or redo replaced the fields: show them all. By default the page is
    // set up again as after Open; a page whose set-up changes the document
    // shows the values instead.
    virtual void OnDocumentRestored() { OnInitialUpdate(); }

private:
    CSleevixDoc* m_pDocument;
    QPointer<CSleevixView> m_pLabelView;
    int m_nEditDepth = 0;
};
