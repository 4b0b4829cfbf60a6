#pragma once
// The print preview shown in place of the label view: the one printed page with
// a row of buttons above it (Print, page buttons, zoom, Close).
#include <QWidget>

struct CLabelData;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

class CPrintPreviewPane : public QWidget {
    Q_OBJECT
public:
    CPrintPreviewPane(const CLabelData& doc, QPrinter& printer, QWidget* parent = nullptr);

    // Number of pages the preview holds (always one for a label).
    int PageCount() const;

public slots:
    void OnZoomIn();
    void OnZoomOut();

signals:
    void closeRequested();
    void printRequested();

private:
    void UpdateButtons();

    const CLabelData& m_doc;
    QPrintPreviewWidget* m_pPreview;
    QPushButton* m_pZoomIn;
    QPushButton* m_pZoomOut;
    int m_nZoomState = 0; // 0: whole page, 1 and 2: closer
};
