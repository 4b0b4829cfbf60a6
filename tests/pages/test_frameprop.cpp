// The Label page driven through its real controls.
#include "doc_setup.h"
#include "helper_pages.h"

#include "../view/fake_view_host.h"
#include "controls/FlatComboBox.h"
#include "controls/FlatEdit.h"
#include "controls/HoverButton.h"
#include "doc/SleevixDoc.h"
#include "pages/FramePropFrm.h"
#include "view/SleevixView.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

class LabelPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.OnNewDocument();
        view = std::make_unique<CSleevixView>(&doc);
        view->SetHost(&host);
        page = std::make_unique<CFramePropFrm>(&doc);
        page->SetLabelView(view.get());
        page->resize(285, 400);
        page->show();
        page->OnInitialUpdate();
    }

    // Reloads the page as after File Open of a document with these fields,
    // saved by this build or by one that wrote nothing after field 20 but the
    // size of "Create Your Own".
    void Reopen(const std::function<void(CLabelData&)>& set, bool earlierBuild = false)
    {
        CLabelData saved;
        set(saved);
        QByteArray bytes = CSleevixDoc::Save(saved);
        if (earlierBuild && bytes.contains("SLXS"))
            bytes.truncate(bytes.indexOf("SLXS") + (saved.m_nLabelType == kLabelTypeCustom ? 12 : 0));
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("label.slx")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QString error;
        ASSERT_TRUE(doc.ReadFile(file.fileName(), &error)) << error.toStdString();
        page->OnInitialUpdate();
    }

    // A warning never opens a real message box here; tests look at the texts.
    MessageCapture capture;
    CSleevixDoc doc;
    FakeViewHost host;
    std::unique_ptr<CSleevixView> view;
    std::unique_ptr<CFramePropFrm> page;
};

TEST_F(LabelPageTest, NewDocumentShowsFloppyWithFixedSize)
{
    EXPECT_EQ(page->m_cboLabelType->currentText(), "Floppy Disk");
    EXPECT_EQ(page->m_editWidth->LineEdit()->text(), "70");
    EXPECT_EQ(page->m_editHeight->LineEdit()->text(), "50");
    EXPECT_FALSE(page->m_editWidth->isEnabled());
    EXPECT_FALSE(page->m_editHeight->isEnabled());
    EXPECT_EQ(doc.Data().m_nLabelWidth, 700);
    EXPECT_EQ(doc.Data().m_nLabelHeight, 500);
    EXPECT_EQ(page->m_cboFrameWidth->currentText(), "1 pt - Light");
    EXPECT_EQ(page->m_cboLineCount->currentText(), "Three");
    EXPECT_EQ(page->m_cboLineStyle->currentText(), "Solid");
    EXPECT_TRUE(page->m_chkRoundFrame->isEnabled());
    EXPECT_TRUE(page->m_chkRoundFrame->isChecked());
    EXPECT_FALSE(page->m_editWidth->m_bLeftBars || page->m_editWidth->m_bRightBar);
    EXPECT_FALSE(page->m_btnFrameColor->m_hIconHot.isNull());
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(LabelPageTest, CreateYourOwnEnablesSizeFromFiftyByFifty)
{
    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "Create Your Own"));
    EXPECT_EQ(doc.Data().m_nLabelType, 4);
    EXPECT_TRUE(page->m_editWidth->isEnabled());
    EXPECT_TRUE(page->m_editHeight->isEnabled());
    EXPECT_EQ(page->m_editWidth->LineEdit()->text(), "50");
    EXPECT_EQ(page->m_editHeight->LineEdit()->text(), "50");
    EXPECT_EQ(doc.Data().m_nLabelWidth, 500);
    EXPECT_EQ(doc.Data().m_nLabelHeight, 500);
    EXPECT_EQ(doc.Data().m_nLineCount, 0);
    EXPECT_EQ(page->m_cboLineCount->currentText(), "None");
    EXPECT_TRUE(doc.IsModified());

    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "Floppy Disk"));
    EXPECT_FALSE(page->m_editWidth->isEnabled());
    EXPECT_EQ(page->m_editWidth->LineEdit()->text(), "70");
    EXPECT_EQ(doc.Data().m_nLineCount, 0);
    EXPECT_EQ(page->m_cboLineCount->currentText(), "None");
}

// The disc: the common sticker, a size the user does not type here, and no
// inner lines or rounded frame to choose (the values stay in the label).
TEST_F(LabelPageTest, TheDiscDisablesLinesAndRoundedFrameAndKeepsThem)
{
    SetUpFields(doc)->m_bRoundFrame = 1;
    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "CD/DVD Disc"));
    EXPECT_EQ(doc.Data().m_nLabelType, kLabelTypeDisc);
    EXPECT_EQ(doc.Data().m_nDiscDiameter, 1170);
    EXPECT_EQ(doc.Data().m_nHoleDiameter, 410);
    EXPECT_EQ(doc.Data().m_nLabelWidth, 1170);
    EXPECT_EQ(page->m_editWidth->LineEdit()->text(), "117.0");
    EXPECT_EQ(page->m_editHeight->LineEdit()->text(), "41.0");
    EXPECT_TRUE(page->m_editWidth->isEnabled());
    EXPECT_TRUE(page->m_cboDiscSize->isVisibleTo(page.get()));
    EXPECT_EQ(page->m_cboDiscSize->currentText(), "117 mm, 41 mm hole");
    EXPECT_FALSE(page->m_cboLineCount->isEnabled());
    EXPECT_FALSE(page->m_chkRoundFrame->isEnabled());
    EXPECT_EQ(doc.Data().m_bRoundFrame, 1);

    // Undone, the floppy's controls are back.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.Data().m_nLabelType, 0);
    EXPECT_TRUE(page->m_cboLineCount->isEnabled());
    EXPECT_TRUE(page->m_chkRoundFrame->isEnabled());
    EXPECT_FALSE(page->m_cboDiscSize->isVisibleTo(page.get()));
    EXPECT_EQ(page->m_editWidth->LineEdit()->text(), "70");
}

TEST_F(LabelPageTest, ChoosingADiscSizeSetsBothDiameters)
{
    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "CD/DVD Disc"));
    const struct {
        const char* name;
        int outer;
        int hole;
    } cases[] = {
        {"117 mm full face, 17 mm hole", 1170, 170},
        {"118 mm, 22 mm hole", 1180, 220},
        {"116 mm printable disc, 22 mm hub", 1160, 220},
        {"78 mm mini disc, 41 mm hole", 780, 410},
        {"117 mm, 41 mm hole", 1170, 410},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ChooseText(page->m_cboDiscSize, QString::fromLatin1(c.name)));
        EXPECT_EQ(doc.Data().m_nDiscDiameter, c.outer);
        EXPECT_EQ(doc.Data().m_nHoleDiameter, c.hole);
        // The label is the square around the disc.
        EXPECT_EQ(doc.Data().m_nLabelWidth, c.outer);
        EXPECT_EQ(doc.Data().m_nLabelHeight, c.outer);
        EXPECT_EQ(page->m_editWidth->LineEdit()->text(), QString::number(c.outer / 10.0, 'f', 1));
        EXPECT_EQ(page->m_editHeight->LineEdit()->text(), QString::number(c.hole / 10.0, 'f', 1));
    }
    // One undo step per choice.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.Data().m_nDiscDiameter, 780);
    EXPECT_EQ(page->m_cboDiscSize->currentText(), "78 mm mini disc, 41 mm hole");
}

TEST_F(LabelPageTest, TypedDiscDiametersAreStoredInTenthsOrRefusedWhenLeft)
{
    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "CD/DVD Disc"));
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    const struct {
        bool outerField;
        const char* typed;
        const char* message; // empty when accepted
        int outer;
        int hole;
    } cases[] = {
        {true, "120.5", "", 1205, 410},
        {true, "300", "", 3000, 410},
        {true, "19", "Please enter a number between 51.0 and 300.0 with at most one decimal.", 1170, 410},
        {true, "300.1", "Please enter a number between 51.0 and 300.0 with at most one decimal.", 1170, 410},
        {true, "51", "", 510, 410},
        {false, "112", "Please enter a number between 0.0 and 107.0 with at most one decimal.", 1170, 410},
        {false, "107", "", 1170, 1070},
        {false, "0", "", 1170, 0},
        {false, ".", "Please enter a number between 0.0 and 107.0 with at most one decimal.", 1170, 410},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        {
            SetUpFields fields(doc);
            fields->m_nDiscDiameter = fields->m_nLabelWidth = fields->m_nLabelHeight = 1170;
            fields->m_nHoleDiameter = 410;
        }
        page->OnInitialUpdate();
        capture.messages.clear();
        CFlatEdit* field = c.outerField ? page->m_editWidth : page->m_editHeight;
        CFlatEdit* other = c.outerField ? page->m_editHeight : page->m_editWidth;
        field->setFocus(Qt::TabFocusReason);
        field->LineEdit()->selectAll();
        QTest::keyClick(field->LineEdit(), Qt::Key_Backspace);
        for (const char* k = c.typed; *k; ++k) {
            QTest::keyClick(field->LineEdit(), *k);
            // Nothing is stored while typing.
            EXPECT_EQ(doc.Data().m_nDiscDiameter, 1170);
            EXPECT_EQ(doc.Data().m_nHoleDiameter, 410);
        }
        EXPECT_EQ(field->LineEdit()->text(), QString::fromLatin1(c.typed));
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(doc.Data().m_nDiscDiameter, c.outer);
        EXPECT_EQ(doc.Data().m_nHoleDiameter, c.hole);
        EXPECT_EQ(doc.Data().m_nLabelWidth, c.outer);
        if (*c.message) {
            EXPECT_EQ(capture.messages, QStringList{QString::fromLatin1(c.message)});
            EXPECT_EQ(page->focusWidget(), field->LineEdit());
        } else {
            EXPECT_TRUE(capture.messages.isEmpty()) << capture.messages.join(' ').toStdString();
            EXPECT_EQ(page->focusWidget(), other->LineEdit());
        }
    }
}

TEST_F(LabelPageTest, DiscDiameterFieldsTakeOneDecimalAsTyped)
{
    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "CD/DVD Disc"));
    QLineEdit* outer = page->m_editWidth->LineEdit();
    outer->setFocus(Qt::TabFocusReason);
    outer->selectAll();
    QTest::keyClick(outer, Qt::Key_Backspace);
    QTest::keyClicks(outer, "12a0.55-");
    EXPECT_EQ(outer->text(), "120.5");
    // Stored when entered, not on the way.
    EXPECT_EQ(doc.Data().m_nDiscDiameter, 1170);
    QTest::keyClick(outer, Qt::Key_Return);
    EXPECT_EQ(doc.Data().m_nDiscDiameter, 1205);
    EXPECT_EQ(doc.Data().m_nLabelHeight, 1205);
}

TEST_F(LabelPageTest, PresetsOfEveryType)
{
    struct Case {
        int index;
        int width, height;
        int lines;
    };
    // The floppy keeps the line count it had (three here is set before each pick).
    const Case cases[] = {{1, 800, 500, 0}, {2, 1200, 1200, 0}, {3, 1500, 1200, 0}, {0, 700, 500, 3}};
    for (const Case& c : cases) {
        SetUpFields(doc)->m_nLineCount = 3;
        ASSERT_TRUE(ChooseItem(page->m_cboLabelType, c.index));
        EXPECT_EQ(doc.Data().m_nLabelType, c.index);
        EXPECT_EQ(doc.Data().m_nLabelWidth, c.width) << c.index;
        EXPECT_EQ(doc.Data().m_nLabelHeight, c.height) << c.index;
        EXPECT_EQ(doc.Data().m_nLineCount, c.lines) << c.index;
        EXPECT_EQ(page->m_editWidth->LineEdit()->text().toInt() * 10, c.width);
        EXPECT_EQ(page->m_editHeight->LineEdit()->text().toInt() * 10, c.height);
    }
}

TEST_F(LabelPageTest, TypingWidthUpdatesOnEveryKeystroke)
{
    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "Create Your Own"));
    page->m_editWidth->setFocus();
    page->m_editWidth->LineEdit()->selectAll();
    std::vector<int> widths;
    for (char c : {'1', '2', '3'}) {
        QTest::keyClick(page->m_editWidth->LineEdit(), c);
        widths.push_back(doc.Data().m_nLabelWidth);
    }
    EXPECT_EQ(widths, (std::vector<int>{10, 120, 1230}));
    EXPECT_EQ(doc.Data().m_nLabelHeight, 500);
    EXPECT_TRUE(capture.messages.isEmpty());
}

TEST_F(LabelPageTest, LettersAndOversizedSizesAreRefusedAsTyped)
{
    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "Create Your Own"));
    page->m_editWidth->setFocus();
    page->m_editWidth->LineEdit()->selectAll();
    QTest::keyClicks(page->m_editWidth->LineEdit(), "12");
    ASSERT_EQ(doc.Data().m_nLabelWidth, 120);

    // A letter never reaches the field: no message, the number stays.
    QTest::keyClick(page->m_editWidth->LineEdit(), 'x');
    EXPECT_TRUE(capture.messages.isEmpty());
    EXPECT_EQ(page->m_editWidth->LineEdit()->text(), "12");
    EXPECT_EQ(doc.Data().m_nLabelWidth, 120);

    // 214748364 mm is the largest whose tenths fit in 32 bits; a digit more is
    // refused as typed. Sizes past 3000 mm can be typed but are not stored.
    page->m_editWidth->LineEdit()->selectAll();
    QTest::keyClicks(page->m_editWidth->LineEdit(), "214748364");
    EXPECT_EQ(doc.Data().m_nLabelWidth, 21470);
    QTest::keyClick(page->m_editWidth->LineEdit(), Qt::Key_End);
    QTest::keyClick(page->m_editWidth->LineEdit(), '0');
    EXPECT_EQ(page->m_editWidth->LineEdit()->text(), "214748364");
    EXPECT_EQ(doc.Data().m_nLabelWidth, 21470);
    EXPECT_TRUE(capture.messages.isEmpty());

    // A minus can be typed, but no negative size is stored.
    page->m_editWidth->LineEdit()->selectAll();
    QTest::keyClicks(page->m_editWidth->LineEdit(), "-3");
    EXPECT_EQ(doc.Data().m_nLabelWidth, 21470);
    EXPECT_TRUE(capture.messages.isEmpty());
}

TEST_F(LabelPageTest, SizesOutsideOneToThreeThousandAreRefusedWhenTheFieldIsLeft)
{
    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "Create Your Own"));
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    const struct {
        const char* typed;
        bool accepted;
        int stored; // the width after the field is left, 0.1 mm
    } cases[] = {
        {"0", false, 500}, {"-5", false, 500},    {"99999999", false, 9990}, {"3001", false, 3000},
        {"1", true, 10},   {"3000", true, 30000}, {"-0", false, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SetUpFields(doc)->m_nLabelWidth = 500;
        capture.messages.clear();
        page->m_editWidth->setFocus(Qt::TabFocusReason);
        page->m_editWidth->LineEdit()->selectAll();
        QTest::keyClick(page->m_editWidth->LineEdit(), Qt::Key_Backspace);
        for (const char* k = c.typed; *k; ++k) {
            QTest::keyClick(page->m_editWidth->LineEdit(), *k);
            // Never a size no label may have, not even for a keystroke.
            EXPECT_TRUE(doc.Data().m_nLabelWidth == 500 ||
                        (doc.Data().m_nLabelWidth >= 10 && doc.Data().m_nLabelWidth <= 30000))
                << doc.Data().m_nLabelWidth;
        }
        page->m_editHeight->setFocus(Qt::TabFocusReason);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(doc.Data().m_nLabelWidth, c.stored);
        if (c.accepted) {
            EXPECT_TRUE(capture.messages.isEmpty());
            EXPECT_EQ(page->focusWidget(), page->m_editHeight->LineEdit());
        } else {
            EXPECT_EQ(capture.messages, QStringList{"Please enter an integer between 1 and 3000."});
            EXPECT_EQ(page->focusWidget(), page->m_editWidth->LineEdit());
            EXPECT_EQ(page->m_editWidth->LineEdit()->selectedText(), QString::fromLatin1(c.typed));
        }
    }
    EXPECT_EQ(doc.Data().m_nLabelHeight, 500);
}

TEST_F(LabelPageTest, EmptyOrLoneMinusIsTypingUntilTheFieldIsLeft)
{
    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "Create Your Own"));
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    for (const char* partial : {"", "-"}) {
        SCOPED_TRACE(partial);
        capture.messages.clear();
        page->m_editHeight->setFocus();
        page->m_editHeight->LineEdit()->selectAll();
        QTest::keyClick(page->m_editHeight->LineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(page->m_editHeight->LineEdit(), partial);
        // Half-typed: no message, the height stays.
        EXPECT_TRUE(capture.messages.isEmpty());
        EXPECT_EQ(doc.Data().m_nLabelHeight, 500);

        // Leaving the field with no number in it: the message, and back to the field.
        page->m_editWidth->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(capture.messages, QStringList{"Please enter an integer."});
        EXPECT_EQ(doc.Data().m_nLabelHeight, 500);
        EXPECT_EQ(page->focusWidget(), page->m_editHeight->LineEdit()); // the offending field takes the focus
    }
    // A number typed there then counts as usual.
    page->m_editHeight->LineEdit()->selectAll();
    QTest::keyClicks(page->m_editHeight->LineEdit(), "8");
    EXPECT_EQ(doc.Data().m_nLabelHeight, 80);
}

TEST_F(LabelPageTest, TypedSizeIsOneUndoStepAndUndoShowsItsOwnSize)
{
    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "Create Your Own"));
    doc.ClearHistory();
    page->m_editWidth->setFocus();
    page->m_editWidth->LineEdit()->selectAll();
    QTest::keyClicks(page->m_editWidth->LineEdit(), "123");
    ASSERT_EQ(doc.Data().m_nLabelWidth, 1230);
    EXPECT_EQ(doc.History().UndoCount(), 1);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.Data().m_nLabelWidth, 500);
    EXPECT_EQ(page->m_editWidth->LineEdit()->text(), "50");
    // A size of one's own is shown as it was, not replaced by the preset.
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(doc.Data().m_nLabelWidth, 1230);
    EXPECT_EQ(page->m_editWidth->LineEdit()->text(), "123");
    EXPECT_EQ(page->m_cboLabelType->currentIndex(), kLabelTypeCustom);
    EXPECT_TRUE(page->m_editWidth->isEnabled());
}

TEST_F(LabelPageTest, ReopeningAppliesThePresetOfTheStoredType)
{
    struct Case {
        const char* name;
        std::function<void(CLabelData&)> set;
        const char* type;
        const char* width;
        const char* height;
        bool editable;
        const char* lines;
        int docWidth, docHeight, docLines;
        bool earlierBuild = false;
    };
    const Case cases[] = {
        {"CD back cover with two lines, saved by an earlier build",
         [](CLabelData& d) {
             d.m_nLabelType = 3;
             d.m_nLineCount = 2;
         },
         "CD Back Cover", "150", "120", false, "None", 1500, 1200, 0, true},
        {"CD back cover with two lines kept",
         [](CLabelData& d) {
             d.m_nLabelType = 3;
             d.m_nLineCount = 2;
         },
         "CD Back Cover", "150", "120", false, "Two", 1500, 1200, 2},
        {"own size and lines, saved by an earlier build",
         [](CLabelData& d) {
             d.m_nLabelType = 4;
             d.m_nLabelWidth = 900;
             d.m_nLabelHeight = 400;
             d.m_nLineCount = 1;
         },
         "Create Your Own", "90", "40", true, "None", 900, 400, 0, true},
        {"floppy keeps its lines",
         [](CLabelData& d) {
             d.m_nLabelType = 0;
             d.m_nLineCount = 2;
         },
         "Floppy Disk", "70", "50", false, "Two", 700, 500, 2},
        {"own size survives the file",
         [](CLabelData& d) {
             d.m_nLabelType = 4;
             d.m_nLabelWidth = 900;
             d.m_nLabelHeight = 400;
         },
         "Create Your Own", "90", "40", true, "Three", 900, 400, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reopen(c.set, c.earlierBuild);
        EXPECT_EQ(page->m_cboLabelType->currentText(), c.type);
        EXPECT_EQ(page->m_editWidth->LineEdit()->text(), c.width);
        EXPECT_EQ(page->m_editHeight->LineEdit()->text(), c.height);
        EXPECT_EQ(page->m_editWidth->isEnabled(), c.editable);
        EXPECT_EQ(page->m_cboLineCount->currentText(), c.lines);
        EXPECT_EQ(doc.Data().m_nLabelWidth, c.docWidth);
        EXPECT_EQ(doc.Data().m_nLabelHeight, c.docHeight);
        EXPECT_EQ(doc.Data().m_nLineCount, c.docLines);
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(LabelPageTest, ValuesOutsideTheListsSelectNothing)
{
    SetUpFields(doc)->m_nLabelType = 9;
    SetUpFields(doc)->m_nLabelWidth = 1234;
    SetUpFields(doc)->m_nLabelHeight = 560;
    SetUpFields(doc)->m_nFrameWidth = std::numeric_limits<std::int32_t>::min();
    SetUpFields(doc)->m_nLineCount = 17;
    SetUpFields(doc)->m_nLineStyle = -3;
    page->OnInitialUpdate();
    EXPECT_EQ(page->m_cboLabelType->currentIndex(), -1);
    EXPECT_EQ(page->m_cboFrameWidth->currentIndex(), -1);
    EXPECT_EQ(page->m_cboLineCount->currentIndex(), -1);
    EXPECT_EQ(page->m_cboLineStyle->currentIndex(), -1);
    EXPECT_FALSE(page->m_editWidth->isEnabled());
    EXPECT_EQ(page->m_editWidth->LineEdit()->text(), "123");
    EXPECT_EQ(page->m_editHeight->LineEdit()->text(), "56");
    // Nothing is rewritten behind the user's back.
    EXPECT_EQ(doc.Data().m_nLabelType, 9);
    EXPECT_EQ(doc.Data().m_nLabelWidth, 1234);
    EXPECT_EQ(doc.Data().m_nLineCount, 17);

    for (int width : {0, 5, 12}) {
        SetUpFields(doc)->m_nFrameWidth = width;
        page->OnInitialUpdate();
        EXPECT_EQ(page->m_cboFrameWidth->currentIndex(), -1) << width;
    }
}

TEST_F(LabelPageTest, FrameListsStoreTheirValuesAndShowThemAgain)
{
    ASSERT_TRUE(ChooseText(page->m_cboFrameWidth, "3 pt - Semi-bold"));
    ASSERT_TRUE(ChooseText(page->m_cboLineCount, "Four"));
    ASSERT_TRUE(ChooseText(page->m_cboLineStyle, "Dotted"));
    EXPECT_EQ(doc.Data().m_nFrameWidth, 3);
    EXPECT_EQ(doc.Data().m_nLineCount, 4);
    EXPECT_EQ(doc.Data().m_nLineStyle, PS_DOT);
    EXPECT_TRUE(doc.IsModified());

    page->OnInitialUpdate();
    EXPECT_EQ(page->m_cboFrameWidth->currentText(), "3 pt - Semi-bold");
    EXPECT_EQ(page->m_cboLineCount->currentText(), "Four");
    EXPECT_EQ(page->m_cboLineStyle->currentText(), "Dotted");
}

TEST_F(LabelPageTest, ChoosingTheShownEntryIsNoChange)
{
    ASSERT_TRUE(ChooseText(page->m_cboFrameWidth, "1 pt - Light"));
    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "Floppy Disk"));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(LabelPageTest, ChoosingTheShownTypeAgainKeepsWhatTheUserSetUp)
{
    // A size of one's own.
    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "Create Your Own"));
    for (auto [edit, text] : {std::pair{page->m_editWidth, "90"}, std::pair{page->m_editHeight, "30"}}) {
        edit->setFocus();
        edit->LineEdit()->selectAll();
        QTest::keyClicks(edit->LineEdit(), text);
    }
    ASSERT_EQ(doc.Data().m_nLabelWidth, 900);
    ASSERT_EQ(doc.Data().m_nLabelHeight, 300);
    doc.MarkSaved();
    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "Create Your Own"));
    EXPECT_EQ(doc.Data().m_nLabelWidth, 900);
    EXPECT_EQ(doc.Data().m_nLabelHeight, 300);
    EXPECT_EQ(page->m_editWidth->LineEdit()->text(), "90");
    EXPECT_FALSE(doc.IsModified());

    // Inner lines added to a type whose preset has none.
    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "CD Back Cover"));
    ASSERT_TRUE(ChooseText(page->m_cboLineCount, "Two"));
    ASSERT_EQ(doc.Data().m_nLineCount, 2);
    doc.MarkSaved();
    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "CD Back Cover"));
    EXPECT_EQ(doc.Data().m_nLineCount, 2);
    EXPECT_EQ(page->m_cboLineCount->currentText(), "Two");
    EXPECT_FALSE(doc.IsModified());

    // A real change still applies the new type's preset.
    ASSERT_TRUE(ChooseText(page->m_cboLabelType, "CD Front Cover"));
    EXPECT_EQ(doc.Data().m_nLabelType, 2);
    EXPECT_EQ(doc.Data().m_nLineCount, 0);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(LabelPageTest, RoundedFrameBoxFollowsTheClick)
{
    SetUpFields(doc)->m_bRoundFrame = 0;
    page->OnInitialUpdate();
    EXPECT_FALSE(page->m_chkRoundFrame->isChecked());
    QTest::mouseClick(page->m_chkRoundFrame, Qt::LeftButton);
    EXPECT_TRUE(page->m_chkRoundFrame->isChecked());
    EXPECT_EQ(doc.Data().m_bRoundFrame, 1);
    QTest::mouseClick(page->m_chkRoundFrame, Qt::LeftButton);
    EXPECT_EQ(doc.Data().m_bRoundFrame, 0);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(LabelPageTest, PlatformWithoutRoundedFramesDisablesTheBox)
{
    SetUpFields(doc)->m_bWin9x = true;
    SetUpFields(doc)->m_bRoundFrame = 1;
    page->OnInitialUpdate();
    EXPECT_FALSE(page->m_chkRoundFrame->isEnabled());
    EXPECT_TRUE(page->m_chkRoundFrame->isChecked());
    page->OnRoundFrame();
    EXPECT_EQ(doc.Data().m_bRoundFrame, 1);
}

TEST_F(LabelPageTest, FrameColorButtonRunsTheViewsColourCommand)
{
    int calls = 0;
    host.pickColor = [&](COLORREF& c, QWidget*) {
        ++calls;
        c = RGB(255, 0, 0);
        return true;
    };
    QTest::mouseClick(page->m_btnFrameColor, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(doc.Data().m_crFrame, 0x0000FFu);
    EXPECT_TRUE(doc.IsModified());
}

TEST(LabelPageWithoutView, HandlersThatNeedTheViewDoNothing)
{
    CSleevixDoc doc;
    CFramePropFrm page(&doc);
    page.show();
    page.OnInitialUpdate();
    ASSERT_TRUE(ChooseText(page.m_cboLabelType, "CD Front Cover"));
    ASSERT_TRUE(ChooseText(page.m_cboFrameWidth, "4 pt - Bold"));
    ASSERT_TRUE(ChooseText(page.m_cboLineCount, "One"));
    EXPECT_EQ(doc.Data().m_nLabelType, 0);
    EXPECT_EQ(doc.Data().m_nFrameWidth, 1);
    EXPECT_EQ(doc.Data().m_nLineCount, 3);
    QTest::mouseClick(page.m_btnFrameColor, Qt::LeftButton);
    EXPECT_FALSE(doc.IsModified());
}

} // namespace

TEST_F(LabelPageTest, FrameListsShowTheirLongestEntryWhole)
{
    const QRect group = page->m_cboFrameWidth->parentWidget()->rect();
    for (CFlatComboBox* combo : {page->m_cboFrameWidth, page->m_cboLineCount, page->m_cboLineStyle}) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.rect = combo->rect();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        for (int i = 0; i < combo->count(); ++i) {
            SCOPED_TRACE(combo->itemText(i).toStdString());
            EXPECT_GE(field.width(), combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
        }
        EXPECT_TRUE(group.contains(combo->geometry()));
    }
}
