// The page's edit scope: refused without what it needs, marks the document
// modified only when the saved form changed, and announces every edit to the
// view and the other pages, never to the page that made it.
#include "doc/SleevixDoc.h"
#include "pages/DocEdit.h"
#include "view/FormView.h"
#include "view/SleevixView.h"

#include <gtest/gtest.h>

namespace {

class CountingPage : public CFormView {
public:
    using CFormView::CFormView;
    int followed = 0;

protected:
    void OnDocumentEdited(LabelFields which) override
    {
        ++followed;
        last = which;
    }

public:
    LabelFields last;
};

struct DocEditTest : ::testing::Test {
    DocEditTest()
    {
        page.SetLabelView(&view);
        other.SetLabelView(&view);
        QObject::connect(&doc, &CSleevixDoc::edited, [this] { ++announced; });
        view.OnInitialUpdate();
    }
    CSleevixDoc doc;
    CSleevixView view{&doc};
    CountingPage page{&doc};
    CountingPage other{&doc};
    int announced = 0;
};

TEST_F(DocEditTest, EndOfScopeMarksAndAnnounces)
{
    {
        DocEdit edit(&page);
        ASSERT_TRUE(edit);
        edit.Data().m_nLabelWidth = 1500;
        edit.Data().m_nLineCount = 1;
        EXPECT_EQ(announced, 0) << "announced only when the edit is complete";
        EXPECT_TRUE(page.IsEditing());
    }
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(page.IsEditing());
    EXPECT_EQ(page.followed, 0) << "a page is not told of its own edit";
    EXPECT_EQ(other.followed, 1);
    EXPECT_EQ(view.GetTotalSize(), QSize(1500, 500));
    // Listeners hear which fields changed, and only those.
    EXPECT_TRUE(other.last.Has(&CLabelData::m_nLabelWidth));
    EXPECT_TRUE(other.last.Has(&CLabelData::m_nLineCount));
    EXPECT_FALSE(other.last.Has(&CLabelData::m_nLabelHeight));
    EXPECT_FALSE(other.last.Has(&CLabelData::m_crFill));
}

// Modified is the history's saved position alone: what changes the design is
// an undo step and unsaved, wherever the file keeps it; the value already
// shown is no edit at all.
TEST_F(DocEditTest, OnlyARealChangeIsAnEdit)
{
    {
        DocEdit edit(&page);
        ASSERT_TRUE(edit);
        edit.Data().m_nLineCount = doc.Data().m_nLineCount; // the value already shown
    }
    EXPECT_EQ(announced, 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.CanUndo());
    {
        DocEdit edit(&page);
        edit.Data().m_nLabelHeight = 900; // not stored for a floppy label, but shown
    }
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view.GetTotalSize(), QSize(700, 900));
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view.GetTotalSize(), QSize(700, 500));
}

TEST_F(DocEditTest, RefusedWithoutWhatItNeeds)
{
    CountingPage lonely(&doc);
    {
        DocEdit edit(&lonely);
        EXPECT_FALSE(edit);
    }
    {
        DocEdit edit(nullptr, DocEdit::Needs::DocumentOnly);
        EXPECT_FALSE(edit);
    }
    EXPECT_EQ(announced, 0);
    {
        DocEdit edit(&lonely, DocEdit::Needs::DocumentOnly);
        ASSERT_TRUE(edit);
        edit.Data().m_nImageMode = 1;
    }
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(page.followed, 1);
    EXPECT_EQ(lonely.followed, 0);
}

} // namespace
