#pragma once
// Base of the property pages: a widget bound to the one document that reloads
// its controls from the document on every New and Open (OnInitialUpdate).
#include <QWidget>

class CSleevixDoc;

class CFormView : public QWidget {
    Q_OBJECT
public:
    CFormView(CSleevixDoc* doc, QWidget* parent = nullptr) : QWidget(parent), m_pDocument(doc)
    {
        // A page is a form in the window colour, which the flat controls take as
        // their look at rest, whatever shade the tab pane behind it has.
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
    }
    CSleevixDoc* GetDocument() const { return m_pDocument; }
    // Called once after the page is created and again after every New and Open.
    virtual void OnInitialUpdate() {}

private:
    CSleevixDoc* m_pDocument;
};
