// The Text page driven through its real controls.
#include "doc_setup.h"
#include "helper_pages.h"

#include "../view/fake_view_host.h"
#include "color/ColorPickerDlg.h"
#include "controls/FlatComboBox.h"
#include "controls/HoverButton.h"
#include "doc/SleevixDoc.h"
#include "pages/LabelTextFrm.h"
#include "view/SleevixView.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The page with a fixed list of typefaces, so that the tests don't depend on
// the fonts installed.
class TestTextPage : public CLabelTextFrm {
public:
    TestTextPage(CSleevixDoc* doc, QStringList fonts) : CLabelTextFrm(doc), m_fonts(std::move(fonts)) { }

protected:
    QStringList AvailableFontFamilies() const override { return m_fonts; }

private:
    QStringList m_fonts;
};

const QStringList kFonts = {"Times New Roman", "arial Black", "Courier New", "Arial", "DejaVu Sans"};

class TextPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.OnNewDocument();
        view = std::make_unique<CSleevixView>(&doc);
        view->SetHost(&host);
        page = std::make_unique<TestTextPage>(&doc, kFonts);
        page->SetLabelView(view.get());
        page->show();
        page->OnInitialUpdate();
    }

    MessageCapture capture;
    CSleevixDoc doc;
    FakeViewHost host; // its colour picker is the real one
    std::unique_ptr<CSleevixView> view;
    std::unique_ptr<TestTextPage> page;
};

TEST_F(TextPageTest, NewDocumentShowsItsFontSizeAndLeftJustification)
{
    EXPECT_EQ(page->m_cboFontName->currentText(), "Times New Roman");
    EXPECT_EQ(page->m_cboFontSize->currentText(), "5 mm");
    EXPECT_FALSE(page->m_chkBold->isChecked());
    EXPECT_FALSE(page->m_chkItalic->isChecked());
    EXPECT_FALSE(page->m_chkUnderline->isChecked());
    EXPECT_FALSE(page->m_chkStrikeOut->isChecked());
    EXPECT_TRUE(page->m_radAlign[0]->isChecked());
    EXPECT_TRUE(page->m_editText->toPlainText().isEmpty());
    EXPECT_EQ(page->m_btnTextColor->IconAlign(), 2);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(TextPageTest, ListsAreSortedAndSizesRunFromThreeToFortyFive)
{
    QStringList fonts;
    for (int i = 0; i < page->m_cboFontName->count(); ++i)
        fonts << page->m_cboFontName->itemText(i);
    EXPECT_EQ(fonts, (QStringList{"Arial", "arial Black", "Courier New", "DejaVu Sans", "Times New Roman"}));
    ASSERT_EQ(page->m_cboFontSize->count(), 43);
    EXPECT_EQ(page->m_cboFontSize->itemText(0), "3 mm");
    EXPECT_EQ(page->m_cboFontSize->itemText(42), "45 mm");
    // A second initial update does not fill them again.
    page->OnInitialUpdate();
    EXPECT_EQ(page->m_cboFontName->count(), 5);
    EXPECT_EQ(page->m_cboFontSize->count(), 43);
}

TEST_F(TextPageTest, TypingUpdatesTheTextOnEveryKeystroke)
{
    page->m_editText->setFocus();
    std::vector<QString> texts;
    QTest::keyClick(page->m_editText, 'A');
    texts.push_back(doc.Data().m_strText);
    QTest::keyClick(page->m_editText, 'B');
    texts.push_back(doc.Data().m_strText);
    QTest::keyClick(page->m_editText, Qt::Key_Return);
    QTest::keyClick(page->m_editText, 'C');
    texts.push_back(doc.Data().m_strText);
    EXPECT_EQ(texts, (std::vector<QString>{"A", "AB", "AB\r\nC"}));
    EXPECT_TRUE(doc.IsModified());

    SetUpFields(doc)->m_strText = QStringLiteral("one\r\ntwo");
    page->OnInitialUpdate();
    EXPECT_EQ(page->m_editText->toPlainText(), "one\ntwo");
    EXPECT_EQ(doc.Data().m_strText, "one\r\ntwo");
}

TEST_F(TextPageTest, SizeEntriesStoreTenthsOfAMillimetre)
{
    ASSERT_TRUE(ChooseText(page->m_cboFontSize, "12 mm"));
    EXPECT_EQ(doc.Data().m_logFont.lfHeight, 120);
    ASSERT_TRUE(ChooseText(page->m_cboFontSize, "3 mm"));
    EXPECT_EQ(doc.Data().m_logFont.lfHeight, 30);
    ASSERT_TRUE(ChooseText(page->m_cboFontSize, "45 mm"));
    EXPECT_EQ(doc.Data().m_logFont.lfHeight, 450);
}

TEST_F(TextPageTest, StoredHeightsShowTheEntryBelowOrNone)
{
    struct Case {
        int height;
        int index;
    };
    const Case cases[] = {{30, 0},   {35, 0}, {120, 9}, {450, 42}, {459, 42},
                          {460, -1}, {21, 0}, {20, -1}, {-50, -1}, {std::numeric_limits<std::int32_t>::min(), -1}};
    for (const Case& c : cases) {
        SetUpFields(doc)->m_logFont.lfHeight = c.height;
        page->OnInitialUpdate();
        EXPECT_EQ(page->m_cboFontSize->currentIndex(), c.index) << c.height;
        EXPECT_EQ(doc.Data().m_logFont.lfHeight, c.height);
    }
}

TEST_F(TextPageTest, BoldIsSevenHundredOrZero)
{
    QTest::mouseClick(page->m_chkBold, Qt::LeftButton);
    EXPECT_TRUE(page->m_chkBold->isChecked());
    EXPECT_EQ(doc.Data().m_logFont.lfWeight, 700);
    QTest::mouseClick(page->m_chkBold, Qt::LeftButton);
    EXPECT_EQ(doc.Data().m_logFont.lfWeight, 0);

    for (int weight : {400, 800}) {
        SetUpFields(doc)->m_logFont.lfWeight = weight;
        page->OnInitialUpdate();
        EXPECT_FALSE(page->m_chkBold->isChecked()) << weight;
    }
    SetUpFields(doc)->m_logFont.lfWeight = 700;
    page->OnInitialUpdate();
    EXPECT_TRUE(page->m_chkBold->isChecked());
}

TEST_F(TextPageTest, StyleButtonsSetTheirFontBytes)
{
    QTest::mouseClick(page->m_chkItalic, Qt::LeftButton);
    QTest::mouseClick(page->m_chkUnderline, Qt::LeftButton);
    QTest::mouseClick(page->m_chkStrikeOut, Qt::LeftButton);
    EXPECT_EQ(doc.Data().m_logFont.lfItalic, 1);
    EXPECT_EQ(doc.Data().m_logFont.lfUnderline, 1);
    EXPECT_EQ(doc.Data().m_logFont.lfStrikeOut, 1);
    QTest::mouseClick(page->m_chkUnderline, Qt::LeftButton);
    EXPECT_EQ(doc.Data().m_logFont.lfUnderline, 0);
    EXPECT_EQ(doc.Data().m_logFont.lfItalic, 1);
}

TEST_F(TextPageTest, JustificationButtons)
{
    QTest::mouseClick(page->m_radAlign[2], Qt::LeftButton);
    EXPECT_EQ(doc.Data().m_nTextAlign, 2u);
    EXPECT_FALSE(page->m_radAlign[0]->isChecked());
    QTest::mouseClick(page->m_radAlign[1], Qt::LeftButton);
    EXPECT_EQ(doc.Data().m_nTextAlign, 1u);
    EXPECT_TRUE(page->m_radAlign[1]->isChecked());
    EXPECT_FALSE(page->m_radAlign[2]->isChecked());

    SetUpFields(doc)->m_nTextAlign = 7;
    page->OnInitialUpdate();
    for (QAbstractButton* b : page->m_radAlign)
        EXPECT_FALSE(b->isChecked());
}

TEST_F(TextPageTest, ChoosingAFontStoresItsFaceName)
{
    ASSERT_TRUE(ChooseText(page->m_cboFontName, "arial Black"));
    EXPECT_EQ(doc.Data().m_logFont.FaceName(), "arial Black");
    page->OnInitialUpdate();
    EXPECT_EQ(page->m_cboFontName->currentText(), "arial Black");
}

TEST_F(TextPageTest, ExactFaceNameWinsOverALongerNameStartingWithIt)
{
    // "Arial" is the first entry, "arial Black" the second.
    SetUpFields(doc)->m_logFont.SetFaceName("ARIAL");
    page->OnInitialUpdate();
    EXPECT_EQ(page->m_cboFontName->currentText(), "Arial");
    SetUpFields(doc)->m_logFont.SetFaceName("Wingdings");
    page->OnInitialUpdate();
    EXPECT_EQ(page->m_cboFontName->currentIndex(), -1);
    EXPECT_EQ(doc.Data().m_logFont.FaceName(), "Wingdings");
}

TEST(FindFaceIndex, ExactThenPrefixFromTheSecondEntry)
{
    const QStringList list = {"Arial", "Arial Black", "Arial Narrow", "Courier"};
    struct Case {
        const char* face;
        int index;
    };
    const Case cases[] = {
        {"Arial", 0}, {"arial black", 1}, {"Arial N", 2}, {"Ari", 1}, // prefix search skips the first
        {"Cour", 3},  {"courier", 3},     {"Times", -1},  {"", -1},   {"Arial Blackest", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindFaceIndex(list, QString::fromLatin1(c.face)), c.index) << c.face;
    // The first entry is searched last.
    EXPECT_EQ(FindFaceIndex({"Courier", "Arial"}, "Cou"), 0);
    EXPECT_EQ(FindFaceIndex({}, "Arial"), -1);
}

TEST_F(TextPageTest, TextColourComesFromThePicker)
{
    SetUpFields(doc)->m_crText = RGB(10, 20, 30);
    COLORREF offered = 0;
    OnNextModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<CColorPickerDlg*>(modal);
        ASSERT_NE(dlg, nullptr);
        offered = RGB(dlg->m_rgb.red, dlg->m_rgb.green, dlg->m_rgb.blue);
        dlg->m_rgb = RGBColor{0x12, 0x34, 0x56};
        dlg->accept();
    });
    QTest::mouseClick(page->m_btnTextColor, Qt::LeftButton);
    EXPECT_EQ(offered, RGB(10, 20, 30));
    EXPECT_EQ(doc.Data().m_crText, 0x563412u);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(TextPageTest, CancelledPickerChangesNothing)
{
    SetUpFields(doc)->m_crText = RGB(10, 20, 30);
    OnNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    QTest::mouseClick(page->m_btnTextColor, Qt::LeftButton);
    EXPECT_EQ(doc.Data().m_crText, RGB(10, 20, 30));
    EXPECT_FALSE(doc.IsModified());
}

TEST(TextPageWithoutView, NothingIsStored)
{
    CSleevixDoc doc;
    TestTextPage page(&doc, kFonts);
    page.show();
    page.OnInitialUpdate();
    page.m_editText->setFocus();
    QTest::keyClicks(page.m_editText, "AB");
    QTest::mouseClick(page.m_chkBold, Qt::LeftButton);
    ASSERT_TRUE(ChooseText(page.m_cboFontSize, "12 mm"));
    EXPECT_TRUE(doc.Data().m_strText.isEmpty());
    EXPECT_EQ(doc.Data().m_logFont.lfWeight, 0);
    EXPECT_EQ(doc.Data().m_logFont.lfHeight, 50);
    EXPECT_FALSE(doc.IsModified());
}

TEST(TextPageFonts, FoundryNamesBecomeOnePlainFamily)
{
    struct Case {
        const char* in;
        const char* plain;
    };
    const Case cases[] = {
        {"Nimbus Sans [URW ]", "Nimbus Sans"},
        {"C059 [UKWN]", "C059"},
        {"DejaVu Sans", "DejaVu Sans"},
        {"Odd [Name] Sans", "Odd [Name] Sans"}, // brackets inside a name are the name's
        {"[X]", "[X]"},                         // nothing would be left
        {"Serif [a] [b]", "Serif"},             // plain at once: a second pass changes nothing
        {"[X] [Y]", "[X]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlainFamilyName(QString::fromLatin1(c.in)), QString::fromLatin1(c.plain)) << c.in;
    EXPECT_EQ(PlainFamilies({"Arial", "Nimbus Sans [UKWN]", "Nimbus Sans [URW ]", "nimbus sans", "Zapf"}),
              (QStringList{"Arial", "Nimbus Sans", "Zapf"}));
}

TEST_F(TextPageTest, ATextTooLongToEditStaysWholeThroughOtherChanges)
{
    // One line of megabytes once froze the window while the text box laid it out.
    const QString longText(CLabelTextFrm::kMaxEditChars + 1, QLatin1Char('W'));
    SetUpFields(doc)->m_strText = longText;
    page->OnInitialUpdate();
    EXPECT_TRUE(page->m_editText->isReadOnly());
    EXPECT_TRUE(page->m_editText->toPlainText().isEmpty());
    EXPECT_TRUE(page->m_editText->placeholderText().contains(QStringLiteral("too many to edit"))) << "says why";

    QTest::mouseClick(page->m_chkBold, Qt::LeftButton);
    EXPECT_EQ(doc.Data().m_logFont.lfWeight, FW_BOLD);
    EXPECT_EQ(doc.Data().m_strText, longText);

    // A text of a usable length is edited again.
    SetUpFields(doc)->m_strText = QStringLiteral("short");
    page->OnInitialUpdate();
    EXPECT_FALSE(page->m_editText->isReadOnly());
    EXPECT_EQ(page->m_editText->toPlainText(), "short");
    QTest::keyClick(page->m_editText, Qt::Key_End);
    QTest::keyClick(page->m_editText, 's');
    EXPECT_EQ(doc.Data().m_strText, "shorts");
}

// `count` characters `c` in lines of at most `line` characters (the line breaks counted).
QString Lines(qsizetype count, char c, qsizetype line = 1000)
{
    QString text(count, QLatin1Char(c));
    for (qsizetype i = line; i < count; i += line + 1)
        text[i] = QLatin1Char('\n');
    return text;
}

TEST_F(TextPageTest, ATextWithALineTooLongToEditIsShownReadOnly)
{
    // Every key lays the whole line out again: a line of 256 K characters took over 100 ms a key.
    const qsizetype maxLine = CLabelTextFrm::kMaxEditLineChars;
    struct Case {
        const char* name;
        QString text;
        bool editable;
    };
    const Case cases[] = {
        {"one line one too long", QString(maxLine + 1, QLatin1Char('w')), false},
        {"a long line among short ones", Lines(1000, 'a') + "\n" + QString(maxLine + 1, QLatin1Char('w')) + "\nb",
         false},
        {"one line of exactly the limit", QString(maxLine, QLatin1Char('w')), true},
        {"many lines, the longest of the limit", Lines(CLabelTextFrm::kMaxEditChars - 16, 'a', maxLine), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The label keeps its line breaks as CR LF, the box shows LF.
        const QString stored = QString(c.text).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        SetUpFields(doc)->m_strText = stored;
        page->OnInitialUpdate();
        EXPECT_EQ(page->m_editText->isReadOnly(), !c.editable);
        EXPECT_EQ(page->m_editText->toPlainText(), c.editable ? c.text : QString());
        EXPECT_EQ(page->m_editText->placeholderText().contains(QStringLiteral("too long to edit")), !c.editable)
            << page->m_editText->placeholderText().toStdString();
        QTest::mouseClick(page->m_chkBold, Qt::LeftButton);
        EXPECT_EQ(doc.Data().m_strText, stored) << "the label keeps its text";
        if (c.editable) {
            QTest::keyClick(page->m_editText, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(page->m_editText, 's');
            EXPECT_EQ(doc.Data().m_strText, stored + "s");
        }
    }
}

TEST(TextPagePaste, APasteThatWouldMakeTheTextTooLongIsRefused)
{
    const qsizetype max = CLabelTextFrm::kMaxEditChars;
    const qsizetype maxLine = CLabelTextFrm::kMaxEditLineChars;
    struct Case {
        const char* name;
        qsizetype before;   // characters in the box, in one line
        qsizetype selected; // of them, selected (and replaced by the paste)
        qsizetype pasted;   // in lines of `pastedLine`
        bool taken;
        qsizetype pastedLine = 1000;
    };
    const Case cases[] = {
        {"one too many", 10, 0, max - 9, false},
        {"exactly the limit", 10, 0, max - 10, true},
        {"fits once the selection is replaced", 10, 10, max, true},
        {"far too many", 0, 0, 4 * max, false},
        {"a line one too long", 10, 0, maxLine - 9, false, maxLine},
        {"a line of exactly the limit", 10, 0, maxLine - 10, true, maxLine},
        {"a long line once the selection is replaced", 10, 10, maxLine, true, maxLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSleevixDoc doc;
        doc.OnNewDocument();
        SetUpFields(doc)->m_strText = QString(c.before, QLatin1Char('a'));
        FakeViewHost host;
        CSleevixView view(&doc);
        view.SetHost(&host);
        QMainWindow frame;
        auto* page = new TestTextPage(&doc, kFonts);
        frame.setCentralWidget(page);
        page->SetLabelView(&view);
        frame.show();
        page->OnInitialUpdate();
        doc.ClearHistory();
        page->m_editText->setFocus();
        QTest::keyClick(page->m_editText, Qt::Key_End);
        for (qsizetype k = 0; k < c.selected; ++k)
            QTest::keyClick(page->m_editText, Qt::Key_Left, Qt::ShiftModifier);
        QGuiApplication::clipboard()->setText(Lines(c.pasted, 'p', c.pastedLine));
        QTest::keyClick(page->m_editText, Qt::Key_V, Qt::ControlModifier);

        const QString expected =
            c.taken ? QString(c.before - c.selected, QLatin1Char('a')) + Lines(c.pasted, 'p', c.pastedLine)
                    : QString(c.before, QLatin1Char('a'));
        const QString stored = QString(expected).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        EXPECT_EQ(doc.Data().m_strText.size(), stored.size());
        EXPECT_EQ(doc.Data().m_strText, stored);
        EXPECT_EQ(page->m_editText->toPlainText(), expected);
        EXPECT_EQ(doc.CanUndo(), c.taken);
        EXPECT_EQ(frame.statusBar()->currentMessage().contains(QRegularExpression(QStringLiteral("too (many|long)"))),
                  !c.taken)
            << frame.statusBar()->currentMessage().toStdString();
    }
    QGuiApplication::clipboard()->clear();
}

TEST(TextPagePaste, APasteTooLargeToUndoIsAnnouncedAsItIsMade)
{
    struct Case {
        qsizetype pasted;
        bool undoable;
    };
    // With room for 64 KB in the history: a text of 100 K characters (200 KB) can't be kept.
    for (const Case& c : {Case{1000, true}, Case{100 * 1024, false}}) {
        SCOPED_TRACE(c.pasted);
        CSleevixDoc doc;
        doc.OnNewDocument();
        FakeViewHost host;
        CSleevixView view(&doc);
        view.SetHost(&host);
        QMainWindow frame;
        auto* page = new TestTextPage(&doc, kFonts);
        frame.setCentralWidget(page);
        page->SetLabelView(&view);
        frame.show();
        page->OnInitialUpdate();
        doc.ClearHistory();
        doc.History().SetLimits(200, 64 * 1024);
        page->m_editText->setFocus();
        QGuiApplication::clipboard()->setText(Lines(c.pasted, 'p'));
        QTest::keyClick(page->m_editText, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(page->m_editText->toPlainText().size(), c.pasted);
        EXPECT_EQ(doc.Data().m_strText.size(), c.pasted + c.pasted / 1001) << "its line breaks as CR LF";
        EXPECT_EQ(doc.CanUndo(), c.undoable);
        EXPECT_EQ(frame.statusBar()->currentMessage().contains(QStringLiteral("cannot be undone")), !c.undoable)
            << frame.statusBar()->currentMessage().toStdString();
    }
    QGuiApplication::clipboard()->clear();
}

TEST_F(TextPageTest, AStoredFoundryNameShowsItsPlainFamily)
{
    CSleevixDoc saved;
    SetUpFields(saved)->m_logFont.SetFaceName(QStringLiteral("DejaVu Sans [UKWN]"));
    QString error;
    ASSERT_TRUE(doc.Load(saved.Save(), &error)) << error.toStdString();
    page->OnInitialUpdate();
    EXPECT_EQ(page->m_cboFontName->currentText(), "DejaVu Sans");
}

TEST(TextPageFonts, OffersTheInstalledFamiliesAndTheCommonFacesTheyStandFor)
{
    CSleevixDoc doc;
    CLabelTextFrm page(&doc);
    page.OnInitialUpdate();
    QStringList shown;
    for (int i = 0; i < page.m_cboFontName->count(); ++i)
        shown << page.m_cboFontName->itemText(i);
    const QStringList installed = QFontDatabase::families();
    // Each installed family once, by its plain family name.
    for (const QString& f : installed)
        EXPECT_TRUE(shown.contains(PlainFamilyName(f))) << f.toStdString();
    QSet<QString> once;
    for (const QString& f : shown) {
        EXPECT_FALSE(f.contains(QLatin1Char('['))) << f.toStdString();
        EXPECT_FALSE(once.contains(f.toCaseFolded())) << f.toStdString();
        once.insert(f.toCaseFolded());
    }
    QStringList sorted = shown;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(shown, sorted);
    if (installed.contains("Liberation Serif") && !installed.contains("Times New Roman")) {
        EXPECT_EQ(page.m_cboFontName->currentText(), "Times New Roman");
        EXPECT_EQ(shown.size(), PlainFamilies(installed).size() + (installed.contains("Liberation Sans") ? 1 : 0) +
                                    (installed.contains("Liberation Mono") ? 1 : 0) + 1);
    }
}

} // namespace

namespace {

// The edge fields: shown only for a disc, typed into the label, following undo.
TEST_F(TextPageTest, EdgeFieldsAreShownForADiscAndEditItsRim)
{
    EXPECT_FALSE(page->m_editEdge[0]->isVisible());
    EXPECT_FALSE(page->m_editEdge[1]->isVisible());
    doc.Edit([](CLabelData& d) {
        d.m_nLabelType = kLabelTypeDisc;
        ApplyLabelType(d, LabelTypeApply::Chosen);
    });
    ASSERT_TRUE(page->m_editEdge[0]->isVisible());
    ASSERT_TRUE(page->m_editEdge[1]->isVisible());
    EXPECT_TRUE(page->m_lblEdge[0]->isVisible());

    doc.ClearHistory();
    QTest::keyClicks(page->EdgeEdit(0), "Over the top");
    QTest::keyClicks(page->EdgeEdit(1), "Along the bottom");
    EXPECT_EQ(doc.Data().m_strEdgeTextTop, "Over the top");
    EXPECT_EQ(doc.Data().m_strEdgeTextBottom, "Along the bottom");
    EXPECT_EQ(doc.History().UndoCount(), 2); // one step per field's typing
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.Data().m_strEdgeTextBottom.isEmpty());
    EXPECT_TRUE(page->EdgeEdit(1)->text().isEmpty());
    EXPECT_EQ(page->EdgeEdit(0)->text(), "Over the top");

    // Another type hides the fields; the label keeps the text.
    doc.Edit([](CLabelData& d) {
        d.m_nLabelType = 2;
        ApplyLabelType(d, LabelTypeApply::Chosen);
    });
    EXPECT_FALSE(page->m_editEdge[0]->isVisible());
    EXPECT_EQ(doc.Data().m_strEdgeTextTop, "Over the top");
}

} // namespace
