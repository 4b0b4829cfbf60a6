// Whole-number fields refuse what cannot become a number as it is typed.
#include "forms/IntegerValidator.h"
#include "test_names.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct ValidateCase {
    const char* name;
    qint64 min;
    qint64 max;
    const char* input;
    QValidator::State state;
};

class IntegerValidate : public ::testing::TestWithParam<ValidateCase> { };

TEST_P(IntegerValidate, StateOfTheText)
{
    const ValidateCase& c = GetParam();
    CIntegerValidator v(c.min, c.max);
    QString input = QString::fromUtf8(c.input);
    int pos = int(input.size());
    EXPECT_EQ(v.validate(input, pos), c.state);
    EXPECT_EQ(input, QString::fromUtf8(c.input)); // never rewritten
}

constexpr qint64 kSizeMm = 214748364;

INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerValidate,
    ::testing::Values(ValidateCase{"Digits", -kSizeMm, kSizeMm, "120", QValidator::Acceptable},
                      ValidateCase{"Negative", -kSizeMm, kSizeMm, "-45", QValidator::Acceptable},
                      ValidateCase{"Zero", -kSizeMm, kSizeMm, "0", QValidator::Acceptable},
                      ValidateCase{"EmptyWhileTyping", -kSizeMm, kSizeMm, "", QValidator::Intermediate},
                      ValidateCase{"LoneMinusWhileTyping", -kSizeMm, kSizeMm, "-", QValidator::Intermediate},
                      ValidateCase{"Letter", -kSizeMm, kSizeMm, "12x", QValidator::Invalid},
                      ValidateCase{"Blank", -kSizeMm, kSizeMm, "1 2", QValidator::Invalid},
                      ValidateCase{"Plus", -kSizeMm, kSizeMm, "+5", QValidator::Invalid},
                      ValidateCase{"MinusInside", -kSizeMm, kSizeMm, "1-2", QValidator::Invalid},
                      ValidateCase{"TwoMinus", -kSizeMm, kSizeMm, "--1", QValidator::Invalid},
                      ValidateCase{"ArabicIndicDigit", -kSizeMm, kSizeMm, "\u0663", QValidator::Invalid},
                      ValidateCase{"LargestSize", -kSizeMm, kSizeMm, "214748364", QValidator::Acceptable},
                      ValidateCase{"PastTheLargestSize", -kSizeMm, kSizeMm, "2147483640", QValidator::Invalid},
                      ValidateCase{"PastTheSmallestSize", -kSizeMm, kSizeMm, "-214748365", QValidator::Invalid},
                      ValidateCase{"VeryLong", -kSizeMm, kSizeMm, "99999999999999999999999", QValidator::Invalid},
                      ValidateCase{"NoMinusWhereNoNegative", 0, 999999, "-", QValidator::Invalid},
                      ValidateCase{"NoNegativeNumber", 0, 999999, "-3", QValidator::Invalid},
                      ValidateCase{"EmptyWithoutMinus", 0, 999999, "", QValidator::Intermediate}),
    NameMember());

TEST(IntegerValidator, TypedLettersNeverReachTheField)
{
    QLineEdit edit;
    edit.setValidator(new CIntegerValidator(-kSizeMm, kSizeMm, &edit));
    edit.show();
    QStringList changes;
    QObject::connect(&edit, &QLineEdit::textChanged, [&](const QString& t) { changes << t; });
    QTest::keyClicks(&edit, "-1a2.b3");
    EXPECT_EQ(edit.text(), "-123");
    EXPECT_EQ(changes, (QStringList{"-", "-1", "-12", "-123"}));
    EXPECT_TRUE(edit.hasAcceptableInput());
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "");
    EXPECT_FALSE(edit.hasAcceptableInput());
}

} // namespace
