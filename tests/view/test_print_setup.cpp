// Print Setup: the printer choice with a PDF file, the paper and the
// orientation, kept in the view's printer; and no complaint on stderr.
#include "doc/SleevixDoc.h"
#include "fake_view_host.h"
#include "view/PrintSetupDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>

namespace {

QStringList g_warnings;

void Capture(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << text;
}

} // namespace

TEST(PrintSetup, OffersEveryPrinterAndAPdfFileWithoutAWarning)
{
    g_warnings.clear();
    const QtMessageHandler old = qInstallMessageHandler(Capture);
    {
        QPrinter printer(QPrinter::HighResolution);
        CPrintSetupDlg dlg(printer);
        QStringList names;
        for (int i = 0; i < dlg.m_cboPrinter->count(); ++i)
            names << dlg.m_cboPrinter->itemText(i);
        QStringList expected = QPrinterInfo::availablePrinterNames();
        expected << "Print to PDF file";
        EXPECT_EQ(names, expected);
        EXPECT_GT(dlg.m_cboPaper->count(), 3);
        EXPECT_NE(dlg.m_cboPaper->findText("A4", Qt::MatchStartsWith), -1);
    }
    qInstallMessageHandler(old);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join("\n").toStdString();
}

TEST(PrintSetup, ChoicesGoIntoThePrinterOnlyOnApply)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    CPrintSetupDlg dlg(printer);
    dlg.m_cboPrinter->setCurrentIndex(dlg.m_cboPrinter->findText(CPrintSetupDlg::PdfEntry()));
    EXPECT_TRUE(dlg.m_editFile->isEnabled());
    dlg.m_editFile->setText("/tmp/sleevix-setup-test.pdf");
    const int a5 = dlg.m_cboPaper->findData(int(QPageSize::A5));
    ASSERT_GE(a5, 0);
    dlg.m_cboPaper->setCurrentIndex(a5);
    dlg.m_radLandscape->setChecked(true);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4) << "nothing before OK";

    dlg.Apply();
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), "/tmp/sleevix-setup-test.pdf");
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

    // Opened again, the dialog shows what the printer holds now.
    CPrintSetupDlg again(printer);
    EXPECT_EQ(again.m_cboPrinter->currentText(), CPrintSetupDlg::PdfEntry());
    EXPECT_EQ(again.m_cboPaper->currentData().toInt(), int(QPageSize::A5));
    EXPECT_TRUE(again.m_radLandscape->isChecked());
}

TEST(PrintSetup, TheViewCommandAsksItsHost)
{
    CSleevixDoc doc;
    doc.OnNewDocument();
    CSleevixView view(&doc);
    FakeViewHost host;
    view.SetHost(&host);
    QPrinter* seen = nullptr;
    host.printSetup = [&](QPrinter& p, QWidget*) {
        seen = &p;
        p.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    view.OnFilePrintSetup();
    EXPECT_EQ(host.printSetupDialogs, 1);
    ASSERT_NE(seen, nullptr);
    // The same printer serves Print afterwards.
    EXPECT_EQ(&view.Printer(), seen);
}

TEST(PrintSetup, EveryLabelWithAMnemonicHasAControlToGoTo)
{
    QPrinter printer(QPrinter::HighResolution);
    CPrintSetupDlg dlg(printer);
    int mnemonics = 0;
    for (const QLabel* label : dlg.findChildren<QLabel*>()) {
        if (!label->text().contains(QLatin1Char('&')))
            continue;
        ++mnemonics;
        // Without a buddy the label shows the ampersand itself.
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
    EXPECT_GE(mnemonics, 3);
    const auto labels = dlg.findChildren<QLabel*>();
    const auto file = std::find_if(labels.begin(), labels.end(),
                                   [](const QLabel* l) { return l->text() == QLatin1String("&File:"); });
    ASSERT_NE(file, labels.end());
    EXPECT_EQ((*file)->buddy(), dlg.m_editFile);
}
