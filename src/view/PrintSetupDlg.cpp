#include "view/PrintSetupDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The papers offered for a PDF file, and for a printer that names none.
const QPageSize::PageSizeId kCommonPapers[] = {
    QPageSize::A4, QPageSize::Letter,    QPageSize::Legal,      QPageSize::A5,         QPageSize::A3,
    QPageSize::B5, QPageSize::Executive, QPageSize::EnvelopeDL, QPageSize::EnvelopeC5, QPageSize::Envelope10,
};

} // namespace

QString CPrintSetupDlg::PdfEntry()
{
    return QStringLiteral("Print to PDF file");
}

CPrintSetupDlg::CPrintSetupDlg(QPrinter& printer, QWidget* parent) : QDialog(parent), m_printer(printer)
{
    setWindowTitle(QStringLiteral("Print Setup"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* printerBox = new QGroupBox(QStringLiteral("Printer"), this);
    m_cboPrinter = new QComboBox(printerBox);
    m_cboPrinter->addItems(QPrinterInfo::availablePrinterNames());
    m_cboPrinter->addItem(PdfEntry());
    m_editFile = new QLineEdit(printerBox);
    m_btnBrowse = new QPushButton(QStringLiteral("Browse..."), printerBox);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_editFile, 1);
    fileRow->addWidget(m_btnBrowse);
    auto* printerForm = new QFormLayout(printerBox);
    printerForm->addRow(QStringLiteral("&Name:"), m_cboPrinter);
    // The label of a row that is a layout has no buddy of its own: without one
    // it would show its ampersand instead of underlining the F.
    auto* fileLabel = new QLabel(QStringLiteral("&File:"), printerBox);
    fileLabel->setBuddy(m_editFile);
    printerForm->addRow(fileLabel, fileRow);

    auto* paperBox = new QGroupBox(QStringLiteral("Paper"), this);
    m_cboPaper = new QComboBox(paperBox);
    auto* paperForm = new QFormLayout(paperBox);
    paperForm->addRow(QStringLiteral("Si&ze:"), m_cboPaper);

    auto* orientBox = new QGroupBox(QStringLiteral("Orientation"), this);
    m_radPortrait = new QRadioButton(QStringLiteral("P&ortrait"), orientBox);
    m_radLandscape = new QRadioButton(QStringLiteral("L&andscape"), orientBox);
    auto* orientRow = new QVBoxLayout(orientBox);
    orientRow->addWidget(m_radPortrait);
    orientRow->addWidget(m_radLandscape);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* lower = new QHBoxLayout;
    lower->addWidget(paperBox, 1);
    lower->addWidget(orientBox);
    auto* top = new QVBoxLayout(this);
    top->addWidget(printerBox);
    top->addLayout(lower);
    top->addWidget(buttons);

    // What the printer is set to now.
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty();
    const int current = pdf ? m_cboPrinter->findText(PdfEntry()) : m_cboPrinter->findText(printer.printerName());
    m_cboPrinter->setCurrentIndex(current >= 0 ? current : m_cboPrinter->count() - 1);
    QString file = printer.outputFileName();
    if (file.isEmpty()) {
        const QString base = printer.docName().isEmpty() ? QStringLiteral("label") : printer.docName();
        file = QDir::home().filePath(base + QStringLiteral(".pdf"));
    }
    m_editFile->setText(QDir::toNativeSeparators(file));
    FillPaperList(printer.pageLayout().pageSize().id());
    const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    m_radLandscape->setChecked(landscape);
    m_radPortrait->setChecked(!landscape);
    OnPrinterChanged();

    connect(m_cboPrinter, &QComboBox::currentIndexChanged, this, [this] {
        FillPaperList(m_cboPaper->currentData().toInt());
        OnPrinterChanged();
    });
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Print to File"), m_editFile->text(),
                                                            QStringLiteral("PDF Files (*.pdf)"));
        if (!chosen.isEmpty())
            m_editFile->setText(QDir::toNativeSeparators(chosen));
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool CPrintSetupDlg::IsPdf() const
{
    return m_cboPrinter->currentText() == PdfEntry();
}

void CPrintSetupDlg::OnPrinterChanged()
{
    m_editFile->setEnabled(IsPdf());
    m_btnBrowse->setEnabled(IsPdf());
}

void CPrintSetupDlg::FillPaperList(int keepId)
{
    QList<QPageSize> sizes;
    if (!IsPdf())
        sizes = QPrinterInfo::printerInfo(m_cboPrinter->currentText()).supportedPageSizes();
    if (sizes.isEmpty()) {
        for (QPageSize::PageSizeId id : kCommonPapers)
            sizes << QPageSize(id);
    }
    const QSignalBlocker block(m_cboPaper);
    m_cboPaper->clear();
    for (const QPageSize& size : sizes) {
        if (size.isValid() && size.id() != QPageSize::Custom)
            m_cboPaper->addItem(size.name(), int(size.id()));
    }
    int index = m_cboPaper->findData(keepId);
    if (index < 0)
        index = m_cboPaper->findData(int(QPageSize::A4));
    m_cboPaper->setCurrentIndex(std::max(index, 0));
}

void CPrintSetupDlg::Apply()
{
    if (IsPdf()) {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(QDir::fromNativeSeparators(m_editFile->text().trimmed()));
    } else {
        m_printer.setOutputFormat(QPrinter::NativeFormat);
        m_printer.setPrinterName(m_cboPrinter->currentText());
    }
    if (m_cboPaper->currentIndex() >= 0)
        m_printer.setPageSize(QPageSize(QPageSize::PageSizeId(m_cboPaper->currentData().toInt())));
    m_printer.setPageOrientation(m_radLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
}
