#include "doc/LabelTypes.h"
#include "test_names.h"

#include <gtest/gtest.h>

namespace {

// One label, with a type applied one way, and what it then is.
struct TypeCase {
    const char* name;
    std::int32_t type;
    LabelTypeApply how;
    bool sizeFromFile; // the file held a size of its own (777 x 333)
    bool known;
    std::int32_t width, height, lines;
};

class ApplyType : public ::testing::TestWithParam<TypeCase> { };

TEST_P(ApplyType, GivesTheSizeAndLinesOfTheType)
{
    const TypeCase& c = GetParam();
    CLabelData label;
    label.m_nLabelType = c.type;
    label.m_nLineCount = 3;
    label.m_nLabelWidth = 777;
    label.m_nLabelHeight = 333;
    label.m_bCustomSizeFromFile = c.sizeFromFile;
    const CLabelData before = label;

    std::int32_t w = 0, h = 0;
    EXPECT_EQ(AppliedLabelSize(label, w, h), c.known);
    EXPECT_EQ(ApplyLabelType(label, c.how), c.known);
    if (!c.known) {
        EXPECT_EQ(label, before);
        return;
    }
    EXPECT_EQ(label.m_nLabelWidth, c.width);
    EXPECT_EQ(label.m_nLabelHeight, c.height);
    EXPECT_EQ(label.m_nLineCount, c.lines);
    // Opening shows the size that AppliedLabelSize reports.
    if (c.how == LabelTypeApply::Opened) {
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    // A chosen type starts from its preset: no size of the file is kept any more.
    if (c.how == LabelTypeApply::Chosen) {
        EXPECT_FALSE(label.m_bCustomSizeFromFile);
    }
}

constexpr auto kChosen = LabelTypeApply::Chosen;
constexpr auto kOpened = LabelTypeApply::Opened;

INSTANTIATE_TEST_SUITE_P(Types, ApplyType,
                         ::testing::Values(TypeCase{"floppy keeps its lines", 0, kChosen, false, true, 700, 500, 3},
                                           TypeCase{"floppy opened", 0, kOpened, true, true, 700, 500, 3},
                                           TypeCase{"cassette", 1, kChosen, false, true, 800, 500, 0},
                                           TypeCase{"cd front", 2, kChosen, false, true, 1200, 1200, 0},
                                           TypeCase{"cd back opened", 3, kOpened, true, true, 1500, 1200, 0},
                                           TypeCase{"own size opened", 4, kOpened, true, true, 777, 333, 0},
                                           TypeCase{"own without size", 4, kOpened, false, true, 500, 500, 0},
                                           TypeCase{"own chosen again", 4, kChosen, true, true, 500, 500, 0},
                                           TypeCase{"disc chosen", 5, kChosen, true, true, 1170, 1170, 0},
                                           TypeCase{"disc opened", 5, kOpened, true, true, 1170, 1170, 0},
                                           TypeCase{"unknown type", 6, kOpened, true, false, 0, 0, 0},
                                           TypeCase{"negative type", -1, kChosen, false, false, 0, 0, 0}),
                         [](const auto& test) { return TestName(test.param.name); });

// The ids are the list positions the Label page and the file use.
TEST(LabelTypes, EveryTypeIsFoundByItsId)
{
    for (std::size_t i = 0; i < kLabelTypes.size(); ++i) {
        ASSERT_NE(FindLabelType(std::int32_t(i)), nullptr) << i;
        EXPECT_EQ(FindLabelType(std::int32_t(i))->id, std::int32_t(i));
    }
    EXPECT_EQ(FindLabelType(std::int32_t(kLabelTypes.size())), nullptr);
    EXPECT_TRUE(FindLabelType(kLabelTypeCustom)->freeSize);
}

} // namespace
