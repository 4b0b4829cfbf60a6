#pragma once
// Base of the property pages: a widget bound to the one document that reloads
// its controls from the document on every New and Open (OnInitialUpdate).
#include <QWidget>

class CSleevixDoc;

class CFormView : public QWidget {
    Q_OBJECT
public:
    CFormView(CSleevixDoc* doc, QWidget* parent = nullptr) : QWidget(parent), m_pDocument(doc) {}
    CSleevixDoc* GetDocument() const { return m_pDocument; }
    // Called once after the page is created and again after every New and Open.
    virtual void OnInitialUpdate() {}

private:
    CSleevixDoc* m_pDocument;
};
