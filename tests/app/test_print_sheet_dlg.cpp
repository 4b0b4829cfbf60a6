// The "Print Sheet..." dialog: the label list, page settings, live preview and PDF export.
#include "app/PrintSheetDlg.h"
#include "doc/SleevixDoc.h"
#include "doc_setup.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

class PrintSheetDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_current.OnNewDocument();
        SetUpFields(m_current)->m_nLabelType = 0; // 70 x 50 mm
        SetUpFields(m_current)->m_crFill = RGB(0, 160, 0);
        m_current.SetPathName(m_dir.filePath("current.slx"));
        for (const auto& [name, type] : {std::pair{"front.slx", 2}, std::pair{"back.slx", 3}}) {
            CSleevixDoc doc;
            doc.OnNewDocument();
            SetUpFields(doc)->m_nLabelType = type;
            QString error;
            ASSERT_TRUE(doc.WriteFile(m_dir.filePath(QString::fromLatin1(name)), &error));
        }
    }
    std::unique_ptr<CPrintSheetDlg> Make()
    {
        auto dlg = std::make_unique<CPrintSheetDlg>(m_current);
        dlg->m_showError = [this](const QString& m) { m_errors << m; };
        dlg->m_chooseTemplate = [](const QStringList&, int current) { return current; };
        return dlg;
    }
    QStringList Titles(const CPrintSheetDlg& dlg) const
    {
        QStringList t;
        for (const auto& e : dlg.Entries())
            t << e.title;
        return t;
    }
    QPushButton* Button(CPrintSheetDlg& dlg, const char* text)
    {
        for (QPushButton* b : dlg.findChildren<QPushButton*>())
            if (b->text() == QLatin1String(text))
                return b;
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }

    QTemporaryDir m_dir;
    CSleevixDoc m_current;
    QStringList m_errors;
};

TEST_F(PrintSheetDlg, StartsWithTheCurrentDocumentAndHasTheButtons)
{
    auto dlg = Make();
    EXPECT_EQ(Titles(*dlg), QStringList{"current.slx"});
    EXPECT_EQ(dlg->Entries()[0].copies, 1);
    EXPECT_EQ(dlg->Entries()[0].doc->m_crFill, RGB(0, 160, 0));
    for (const char* b : {"Add...", "Add from table...", "Remove", "Move Up", "Move Down", "Print...", "Export PDF..."})
        EXPECT_NE(Button(*dlg, b), nullptr);
    EXPECT_EQ(dlg->MarginBox()->value(), 10.0);
    EXPECT_EQ(dlg->GapBox()->value(), 4.0);
    EXPECT_FALSE(dlg->MarksBox()->isChecked());
    ASSERT_EQ(dlg->Layout().pages.size(), 1u);
    EXPECT_EQ(dlg->PageLabel()->text(), QStringLiteral("Page 1 of 1"));
}

TEST_F(PrintSheetDlg, AddCopiesMoveAndRemoveChangeTheLayout)
{
    auto dlg = Make();
    dlg->m_chooseDocuments = [this] { return QStringList{m_dir.filePath("front.slx"), m_dir.filePath("back.slx")}; };
    QTest::mouseClick(Button(*dlg, "Add..."), Qt::LeftButton);
    EXPECT_EQ(Titles(*dlg), (QStringList{"current.slx", "front.slx", "back.slx"}));
    EXPECT_EQ(dlg->SelectedRow(), 2);
    // 70x50 + 120x120 + 150x120 on A4: two pages (the back cover needs a row of its own).
    EXPECT_EQ(dlg->Layout().pages.size(), 2u);

    dlg->SelectRow(0);
    dlg->CopiesBox()->setValue(10);
    EXPECT_EQ(dlg->Entries()[0].copies, 10);
    EXPECT_EQ(dlg->List()->item(0)->text(), QStringLiteral("current.slx  x 10"));
    EXPECT_EQ(dlg->Layout().labelCount, 12);

    dlg->SelectRow(2);
    QTest::mouseClick(Button(*dlg, "Move Up"), Qt::LeftButton);
    EXPECT_EQ(Titles(*dlg), (QStringList{"current.slx", "back.slx", "front.slx"}));
    EXPECT_EQ(dlg->SelectedRow(), 1);
    EXPECT_FALSE(Button(*dlg, "Move Up")->isEnabled() && dlg->SelectedRow() == 0);
    QTest::mouseClick(Button(*dlg, "Move Up"), Qt::LeftButton);
    EXPECT_EQ(Titles(*dlg), (QStringList{"back.slx", "current.slx", "front.slx"}));
    EXPECT_FALSE(Button(*dlg, "Move Up")->isEnabled());
    QTest::mouseClick(Button(*dlg, "Move Down"), Qt::LeftButton);
    EXPECT_EQ(Titles(*dlg), (QStringList{"current.slx", "back.slx", "front.slx"}));

    dlg->SelectRow(0);
    QTest::mouseClick(Button(*dlg, "Remove"), Qt::LeftButton);
    EXPECT_EQ(Titles(*dlg), (QStringList{"back.slx", "front.slx"}));
    EXPECT_EQ(dlg->Layout().labelCount, 2);

    dlg->SelectRow(0);
    dlg->CopiesBox()->setValue(0);
    dlg->SelectRow(1);
    dlg->CopiesBox()->setValue(0);
    EXPECT_TRUE(dlg->Layout().pages.empty());
    EXPECT_FALSE(Button(*dlg, "Export PDF...")->isEnabled());
}

TEST_F(PrintSheetDlg, PageSettingsAndAnUnreadableFile)
{
    auto dlg = Make();
    dlg->SelectRow(0);
    dlg->CopiesBox()->setValue(12);
    EXPECT_EQ(dlg->Layout().pages.size(), 2u); // 10 per A4 portrait
    dlg->PaperBox()->setCurrentIndex(1);
    dlg->LandscapeBox()->setChecked(true);
    EXPECT_EQ(dlg->Layout().pages.size(), 2u); // 9 per Letter landscape
    EXPECT_EQ(dlg->Layout().pages[0].labels.size(), 9u);
    dlg->MarginBox()->setValue(0);
    dlg->GapBox()->setValue(0);
    EXPECT_EQ(dlg->Layout().pages.size(), 1u);
    EXPECT_TRUE(dlg->MarksNote()->isHidden()); // no marks asked for
    dlg->MarksBox()->setChecked(true);
    EXPECT_FALSE(dlg->Layout().pages[0].cropMarks.empty());
    // Touching labels leave no room for the marks between them, and the dialog says so.
    EXPECT_FALSE(dlg->MarksNote()->isHidden());
    EXPECT_TRUE(dlg->MarksNote()->text().contains(
        QStringLiteral("%1 crop marks were left out").arg(dlg->Layout().cropMarksLeftOut)))
        << dlg->MarksNote()->text().toStdString();
    dlg->MarginBox()->setValue(10);
    dlg->GapBox()->setValue(4);
    EXPECT_TRUE(dlg->MarksNote()->isHidden());
    dlg->MarginBox()->setValue(0);
    dlg->GapBox()->setValue(0);
    dlg->MarginBox()->setValue(100); // 15.9 mm left: every label is larger than that
    EXPECT_EQ(dlg->Layout().pages.size(), 12u);
    EXPECT_TRUE(dlg->Layout().pages[0].labels.at(0).oversize);
    EXPECT_EQ(dlg->PageLabel()->text(),
              QStringLiteral("Page 1 of 12 (labels larger than the printable area have a page of their own)"));

    dlg->m_chooseDocuments = [this] { return QStringList{m_dir.filePath("missing.slx")}; };
    QTest::mouseClick(Button(*dlg, "Add..."), Qt::LeftButton);
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors[0].contains(QLatin1String("missing.slx")));
    EXPECT_EQ(dlg->Entries().size(), 1u);
}

TEST_F(PrintSheetDlg, PreviewShowsTheLabelsOfThePage)
{
    auto dlg = Make();
    dlg->SelectRow(0);
    dlg->CopiesBox()->setValue(11);
    dlg->Preview()->resize(300, 400);
    auto greenPixels = [&] {
        // The page is drawn apart from the window: shown once complete.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->PreviewReady(); }, 20000));
        const QImage img = dlg->Preview()->grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == qRgb(0, 160, 0);
        return n;
    };
    const int page1 = greenPixels();
    EXPECT_GT(page1, 1000);
    QTest::mouseClick(dlg->findChildren<QToolButton*>().at(1), Qt::LeftButton); // next page
    EXPECT_EQ(dlg->CurrentPage(), 1);
    EXPECT_EQ(dlg->PageLabel()->text(), QStringLiteral("Page 2 of 2"));
    const int page2 = greenPixels();
    // One label instead of ten.
    EXPECT_GT(page2, page1 / 20);
    EXPECT_LT(page2, page1 / 5);

    // Changes one after another, each before the page before it is drawn: the
    // preview ends with the last of them.
    QTest::mouseClick(dlg->findChildren<QToolButton*>().at(0), Qt::LeftButton); // previous page
    for (int copies : {10000, 3000, 40, 1})
        dlg->CopiesBox()->setValue(copies);
    EXPECT_EQ(dlg->Layout().labelCount, 1);
    EXPECT_EQ(greenPixels(), page2);
}

TEST_F(PrintSheetDlg, ExportPdfAndAddFromTable)
{
    auto dlg = Make();
    const QString table = m_dir.filePath("rows.csv");
    {
        QFile f(table);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("text,fillColor\nOne,#FF0000\nTwo,\n");
    }
    dlg->m_chooseTable = [&] { return table; };
    QTest::mouseClick(Button(*dlg, "Add from table..."), Qt::LeftButton);
    ASSERT_EQ(dlg->Entries().size(), 3u);
    EXPECT_EQ(dlg->Entries()[1].doc->m_strText, QStringLiteral("One"));
    EXPECT_EQ(dlg->Entries()[1].doc->m_crFill, RGB(255, 0, 0));
    EXPECT_EQ(dlg->Entries()[2].doc->m_crFill, RGB(0, 160, 0)); // the selected label was the template

    const QString out = m_dir.filePath("sheet"); // the extension is added
    dlg->m_choosePdf = [&] { return out; };
    QTest::mouseClick(Button(*dlg, "Export PDF..."), Qt::LeftButton);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
    QFile f(out + ".pdf");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))), 1);

    // A table in Windows-1252 is read, and said once.
    {
        QFile old(table);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("text\nCaf\xE9\n");
    }
    QTest::mouseClick(Button(*dlg, "Add from table..."), Qt::LeftButton);
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors[0].contains(QLatin1String("Windows-1252"))) << m_errors[0].toStdString();
    ASSERT_EQ(dlg->Entries().size(), 4u);
    EXPECT_EQ(dlg->Entries()[3].doc->m_strText, QStringLiteral("Caf\u00E9"));
    m_errors.clear();

    // A bad table is reported and adds nothing.
    {
        QFile bad(table);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("txt\nx\n");
    }
    QTest::mouseClick(Button(*dlg, "Add from table..."), Qt::LeftButton);
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors[0].contains(QLatin1String("unknown column \"txt\"")));
    EXPECT_FALSE(m_errors[0].contains(QLatin1String("--help"))) << "the window's words";
    EXPECT_EQ(dlg->Entries().size(), 4u);
}

TEST_F(PrintSheetDlg, AddFromTableAsksWhichLabelTheRowsStartFrom)
{
    auto dlg = Make();
    dlg->m_chooseDocuments = [this] { return QStringList{m_dir.filePath("back.slx")}; };
    QTest::mouseClick(Button(*dlg, "Add..."), Qt::LeftButton);
    ASSERT_EQ(dlg->Entries().size(), 2u);
    dlg->SelectRow(1); // the back cover is selected, but the rows are to be 70 x 50 labels
    const QString table = m_dir.filePath("rows.csv");
    {
        QFile f(table);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("text\nOne\nTwo\n");
    }
    int tables = 0;
    dlg->m_chooseTable = [&] {
        ++tables;
        return table;
    };
    QStringList offered;
    int offeredCurrent = -1;
    int answer = -1; // Cancel
    dlg->m_chooseTemplate = [&](const QStringList& items, int current) {
        offered = items;
        offeredCurrent = current;
        return answer;
    };

    QTest::mouseClick(Button(*dlg, "Add from table..."), Qt::LeftButton);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_TRUE(offered[0].contains(dlg->Entries()[0].title)) << offered[0].toStdString();
    EXPECT_TRUE(offered[1].contains(QLatin1String("back"))) << offered[1].toStdString();
    EXPECT_EQ(offeredCurrent, 1) << "the selected entry is the default";
    EXPECT_EQ(dlg->Entries().size(), 2u) << "Cancel adds nothing";
    EXPECT_EQ(tables, 0);

    answer = 0;
    QTest::mouseClick(Button(*dlg, "Add from table..."), Qt::LeftButton);
    ASSERT_EQ(dlg->Entries().size(), 4u);
    for (std::size_t i : {2u, 3u}) {
        EXPECT_EQ(dlg->Entries()[i].doc->m_nLabelType, 0) << i;
        EXPECT_EQ(dlg->Entries()[i].doc->m_crFill, RGB(0, 160, 0)) << i;
    }
    EXPECT_EQ(dlg->Entries()[3].doc->m_strText, QStringLiteral("Two"));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

} // namespace
