#pragma once
// Print Setup: which printer (the ones CUPS knows, or a PDF file), the paper
// and its orientation, kept in the program's printer for Print and Preview.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

class CPrintSetupDlg : public QDialog {
    Q_OBJECT
public:
    // The entry of the printer list that prints to a PDF file.
    static QString PdfEntry();

    explicit CPrintSetupDlg(QPrinter& printer, QWidget* parent = nullptr);
    // Writes the choices into the printer (OK does this before closing).
    void Apply();

    QComboBox* m_cboPrinter = nullptr;
    QLineEdit* m_editFile = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    QComboBox* m_cboPaper = nullptr;
    QRadioButton* m_radPortrait = nullptr;
    QRadioButton* m_radLandscape = nullptr;

private:
    void OnPrinterChanged();
    void FillPaperList(int keepId);
    bool IsPdf() const;

    QPrinter& m_printer;
};
