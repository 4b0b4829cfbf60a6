#include "forms/DataExchange.h"

#include "test_names.h"
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Captures the warnings instead of showing them.
struct Messages {
    QStringList texts;
    Messages()
    {
        ddx::SetMessageHook([this](QWidget*, const QString& t) { texts << t; });
    }
    ~Messages() { ddx::SetMessageHook({}); }
};

struct IntCase {
    const char* text;
    bool ok;
    int value;
};

class ParseIntTest : public ::testing::TestWithParam<IntCase> { };

TEST_P(ParseIntTest, WholeDecimalNumbersOnly)
{
    const IntCase c = GetParam();
    int v = 12345;
    EXPECT_EQ(ddx::ParseInt(QString::fromUtf8(c.text), v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.ok ? c.value : 12345) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Table, ParseIntTest,
                         ::testing::Values(IntCase{"12", true, 12}, IntCase{" -7 ", true, -7},
                                           IntCase{"\t0042\t", true, 42}, IntCase{"2147483647", true, 2147483647},
                                           IntCase{"-2147483648", true, -2147483647 - 1}, IntCase{"", false, 0},
                                           IntCase{"   ", false, 0}, IntCase{"abc", false, 0}, IntCase{"-", false, 0},
                                           IntCase{"+5", false, 0}, IntCase{"1 2", false, 0},
                                           IntCase{"12abc", false, 0}, IntCase{"99999999999", false, 0},
                                           IntCase{"2147483648", false, 0}, IntCase{"-2147483649", false, 0},
                                           IntCase{"--1", false, 0}, IntCase{"1.5", false, 0}, IntCase{"٣", false, 0}),
                         [](const auto& test) { return TestName(test.param.text, test.index); });

struct Form {
    QWidget top;
    QLineEdit* height = new QLineEdit(&top);
    QLineEdit* width = new QLineEdit(&top);
    QComboBox* list = new QComboBox(&top);
    int m_nHeightMm = 5;
    int m_nWidthMm = 6;
    int m_nIndex = 1;

    Form()
    {
        list->addItems({"a", "b", "c"});
        top.show();
        QApplication::setActiveWindow(&top);
    }
    bool UpdateData(bool save)
    {
        ddx::Exchange dx(save);
        dx.Int(height, m_nHeightMm);
        dx.Int(width, m_nWidthMm);
        dx.ListIndex(list, m_nIndex);
        return dx.Ok();
    }
};

} // namespace

TEST(DataExchange, BadNumberStopsTheExchangeAtThatField)
{
    for (const char* bad : {"", "abc", "99999999999", " 1 2 "}) {
        Messages m;
        Form f;
        f.height->setText(bad);
        f.width->setText("80");
        f.list->setCurrentIndex(2);
        EXPECT_FALSE(f.UpdateData(true)) << bad;
        ASSERT_EQ(m.texts, QStringList({"Please enter an integer."})) << bad;
        // This member and every later one keep their values.
        EXPECT_EQ(f.m_nHeightMm, 5);
        EXPECT_EQ(f.m_nWidthMm, 6);
        EXPECT_EQ(f.m_nIndex, 1);
        // The offending field has the focus with all its text selected.
        EXPECT_TRUE(f.height->hasFocus()) << bad;
        EXPECT_EQ(f.height->selectedText(), f.height->text());
    }
}

TEST(DataExchange, FieldsBeforeTheBadOneAreStored)
{
    Messages m;
    Form f;
    f.height->setText(" -7 ");
    f.width->setText("x");
    f.list->setCurrentIndex(2);
    EXPECT_FALSE(f.UpdateData(true));
    EXPECT_EQ(f.m_nHeightMm, -7);
    EXPECT_EQ(f.m_nWidthMm, 6);
    EXPECT_EQ(f.m_nIndex, 1);
    EXPECT_TRUE(f.width->hasFocus());
    EXPECT_EQ(m.texts.size(), 1);

    f.width->setText("12");
    EXPECT_TRUE(f.UpdateData(true));
    EXPECT_EQ(f.m_nWidthMm, 12);
    EXPECT_EQ(f.m_nIndex, 2);
    EXPECT_EQ(m.texts.size(), 1);
}

TEST(DataExchange, LoadingSetsControlsWithoutChangeSignals)
{
    Form f;
    QSignalSpy edited(f.height, &QLineEdit::textChanged);
    QSignalSpy selected(f.list, &QComboBox::currentIndexChanged);
    bool seenInside = false;
    QObject::connect(f.width, &QLineEdit::textChanged, [&] { seenInside = true; });
    f.m_nHeightMm = 70;
    f.m_nWidthMm = -3;
    f.m_nIndex = 2;
    EXPECT_TRUE(f.UpdateData(false));
    EXPECT_EQ(f.height->text(), "70");
    EXPECT_EQ(f.width->text(), "-3");
    EXPECT_EQ(f.list->currentIndex(), 2);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(selected.count(), 0);
    EXPECT_FALSE(seenInside);
    EXPECT_FALSE(ddx::InExchange());
    // Outside an exchange the signals flow again.
    f.height->setText("1");
    EXPECT_EQ(edited.count(), 1);
}

TEST(DataExchange, ListIndexOutsideTheListSelectsNothing)
{
    Form f;
    for (int bad : {-1, 3, 99}) {
        f.list->setCurrentIndex(0);
        f.m_nIndex = bad;
        f.UpdateData(false);
        EXPECT_EQ(f.list->currentIndex(), -1) << bad;
        f.UpdateData(true);
        EXPECT_EQ(f.m_nIndex, -1);
    }
}

TEST(DataExchange, ChecksAndRadioGroups)
{
    QWidget top;
    auto* box = new QCheckBox(&top);
    auto* tri = new QCheckBox(&top);
    tri->setTristate(true);
    QButtonGroup group;
    std::vector<QAbstractButton*> radios;
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(&top);
        r->setAutoExclusive(false);
        group.addButton(r);
        radios.push_back(r);
    }
    int bold = 1, state = 2, align = 2;
    bool flag = false;
    {
        ddx::Exchange dx(false);
        dx.Check(box, bold);
        dx.Check(tri, state);
        dx.Radio(radios, align);
    }
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(tri->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(radios[2]->isChecked());

    radios[0]->click();
    box->click();
    {
        ddx::Exchange dx(true);
        dx.Check(box, flag);
        dx.Check(tri, state);
        dx.Radio(radios, align);
        dx.Check(box, bold);
    }
    EXPECT_FALSE(flag);
    EXPECT_EQ(bold, 0);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(align, 0);

    align = -1; // clears the exclusive group
    {
        ddx::Exchange dx(false);
        dx.Radio(radios, align);
    }
    for (auto* r : radios)
        EXPECT_FALSE(r->isChecked());
    EXPECT_TRUE(group.exclusive());
    align = 7;
    {
        ddx::Exchange dx(true);
        dx.Radio(radios, align);
    }
    EXPECT_EQ(align, -1);
}

TEST(DataExchange, MultiLineTextKeepsCrLfInTheMember)
{
    QPlainTextEdit edit;
    QLineEdit line;
    QString text = "Sleevix\r\nBy Brantel Group\r\n\r\nVersion 0.8 beta";
    QString single = "one line";
    {
        ddx::Exchange dx(false);
        dx.Text(&edit, text);
        dx.Text(&line, single);
    }
    EXPECT_EQ(edit.document()->blockCount(), 4);
    EXPECT_EQ(edit.document()->findBlockByNumber(2).text(), "");
    EXPECT_EQ(line.text(), "one line");
    edit.setPlainText("A\nB");
    line.setText("two");
    {
        ddx::Exchange dx(true);
        dx.Text(&edit, text);
        dx.Text(&line, single);
    }
    EXPECT_EQ(text, "A\r\nB");
    EXPECT_EQ(single, "two");
}
