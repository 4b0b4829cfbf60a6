// Undo and redo: snapshots of the design, one per edit, typing merged per field,
// the saved state, and the bounds on steps and memory.
#include "doc/EditHistory.h"
#include "doc/SleevixDoc.h"
#include "doc_setup.h"
#include "helper_doc.h"
#include "solid_source.h"
#include "test_names.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

#include <memory>
#include <vector>

namespace {

// A clock the test moves by hand.
struct FakeClock {
    std::shared_ptr<std::int64_t> ms = std::make_shared<std::int64_t>(1000);
    CEditHistory::Clock Fn() const
    {
        auto p = ms;
        return [p] { return *p; };
    }
    void Advance(std::int64_t d) const { *ms += d; }
};

CPicture MemoryPicture(int w, int h, const QString& path = QString())
{
    return CPicture::FromSource(std::make_shared<SolidSource>(QSize(w, h)), path);
}

// Changes one stored member to a value that differs from the current one.
void Change(CPicture& p)
{
    p = MemoryPicture(4, 3, p.GetPath() + QStringLiteral("x"));
}
void Change(std::int32_t& v)
{
    v += 1;
}
void Change(std::uint32_t& v)
{
    v += 1;
}
void Change(double& v)
{
    v += 1.5;
}
void Change(QString& v)
{
    v += QStringLiteral("!");
}
void Change(LOGFONT& v)
{
    v.lfWeight += 100;
}

TEST(EditHistory, EveryFieldUndoesAndRedoesExactly)
{
    for (const LabelField& field : kStoredLabelFields) {
        if (std::string(field.key) == "zoom")
            continue; // the zoom is no edit (below)
        SCOPED_TRACE(field.key);
        CSleevixDoc doc;
        FillWithNonDefaults(doc);
        doc.ClearHistory();
        const CLabelData before = doc.Data();
        doc.Edit([&](CLabelData& d) { std::visit([&](auto member) { Change(d.*member); }, field.member); });
        const CLabelData after = doc.Data();
        ASSERT_TRUE(doc.CanUndo());

        ASSERT_TRUE(doc.Undo());
        EXPECT_TRUE(doc.Data() == before);
        EXPECT_FALSE(doc.CanUndo());
        ASSERT_TRUE(doc.Redo());
        EXPECT_TRUE(doc.Data() == after);
        EXPECT_FALSE(doc.CanRedo());
    }
}

TEST(EditHistory, ZoomIsNoStepAndUndoKeepsIt)
{
    CSleevixDoc doc;
    doc.Edit([&](CLabelData& d) { d.m_dZoom = 2.0; });
    EXPECT_FALSE(doc.CanUndo());

    doc.Edit([&](CLabelData& d) { d.m_crFill = RGB(1, 2, 3); });
    doc.Edit([&](CLabelData& d) { d.m_dZoom = 3.5; });
    EXPECT_EQ(doc.History().UndoCount(), 1);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.Data().m_crFill, RGB(255, 255, 255));
    EXPECT_EQ(doc.Data().m_dZoom, 3.5);
}

TEST(EditHistory, PictureIsSharedNotReadAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("back.bmp"));
    ASSERT_TRUE(WriteTestPicture(path, 8, 6));

    CSleevixDoc doc;
    ASSERT_TRUE(SetUpFields(doc)->m_picture.Load(path));
    const auto source = doc.Data().m_picture.Source();
    doc.ClearHistory();
    doc.Edit([&](CLabelData& d) { d.m_picture = CPicture(); });

    // Gone from disk: only a shared picture can come back.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.Data().m_picture.IsLoaded());
    EXPECT_EQ(doc.Data().m_picture.Source(), source);
    EXPECT_EQ(doc.Data().m_picture.GetPath(), path);
}

// Typing into fields, with the time since the previous keystroke.
struct MergeCase {
    const char* name;
    struct Key {
        const char* field; // null: focus left the field before this keystroke
        int afterMs;
    };
    std::vector<Key> keys;
    int steps;
};

class EditMerge : public ::testing::TestWithParam<MergeCase> { };

TEST_P(EditMerge, TypingMakesOneStepPerFieldAndPause)
{
    const MergeCase& c = GetParam();
    FakeClock clock;
    CEditHistory history(clock.Fn());
    CLabelData data;
    history.Reset(data);
    bool endMerge = false;
    for (const auto& key : c.keys) {
        if (!key.field) {
            endMerge = true;
            continue;
        }
        if (endMerge)
            history.EndMerge();
        endMerge = false;
        clock.Advance(key.afterMs);
        data.m_strText += QLatin1Char('a');
        EXPECT_TRUE(history.Record(data, QString::fromLatin1(key.field)));
    }
    EXPECT_EQ(history.UndoCount(), c.steps);

    // Undoing every step leads back to the empty text, through whole words.
    while (history.Undo(data)) {
    }
    EXPECT_TRUE(data.m_strText.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditMerge,
    ::testing::Values(MergeCase{"QuickTypingInOneField", {{"text", 0}, {"text", 200}, {"text", 999}}, 1},
                      MergeCase{"PauseOfASecondStartsAStep", {{"text", 0}, {"text", 300}, {"text", 1000}}, 2},
                      MergeCase{"FocusLeavingStartsAStep", {{"text", 0}, {nullptr, 0}, {"text", 10}}, 2},
                      MergeCase{"OtherFieldStartsAStep", {{"width", 0}, {"height", 10}, {"width", 10}}, 3},
                      MergeCase{"UnkeyedEditsNeverMerge", {{"", 0}, {"", 10}, {"", 10}}, 3},
                      MergeCase{"ClockGoingBackStartsAStep", {{"text", 0}, {"text", -5}}, 2}),
    NameMember());

TEST(EditHistory, MergeNeverChangesTheSavedStep)
{
    FakeClock clock;
    CSleevixDoc doc;
    CEditHistory& history = doc.History();
    history.SetClock(clock.Fn());

    doc.Edit([&](CLabelData& d) { d.m_strText = QStringLiteral("a"); }, QStringLiteral("text"));
    doc.MarkSaved(); // saved with "a"
    clock.Advance(10);
    doc.Edit([&](CLabelData& d) { d.m_strText = QStringLiteral("ab"); }, QStringLiteral("text"));
    EXPECT_EQ(history.UndoCount(), 2);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.Data().m_strText, QStringLiteral("a"));
    EXPECT_FALSE(doc.IsModified());
}

TEST(EditHistory, UndoBackToTheSavedStateClearsModified)
{
    CSleevixDoc doc;
    doc.Edit([&](CLabelData& d) { d.m_nLineCount = 1; });
    doc.Edit([&](CLabelData& d) { d.m_nLineCount = 2; });
    doc.MarkSaved(); // saved at 2
    doc.Edit([&](CLabelData& d) { d.m_nLineCount = 4; });

    struct Step {
        bool undo;
        int lines;
        bool modified;
    };
    const Step steps[] = {{true, 2, false}, {true, 1, true},   {true, 3, true},
                          {false, 1, true}, {false, 2, false}, {false, 4, true}};
    for (const Step& s : steps) {
        ASSERT_TRUE(s.undo ? doc.Undo() : doc.Redo());
        EXPECT_EQ(doc.Data().m_nLineCount, s.lines);
        EXPECT_EQ(doc.IsModified(), s.modified);
    }
}

TEST(EditHistory, NewEditAfterUndoDropsRedoAndItsSavedState)
{
    CSleevixDoc doc;
    doc.Edit([&](CLabelData& d) { d.m_nLineCount = 1; });
    doc.MarkSaved(); // saved at 1
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.IsModified());
    doc.Edit([&](CLabelData& d) { d.m_nLineCount = 2; });
    EXPECT_FALSE(doc.CanRedo());
    // No state is the saved one any more.
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.History().IsAtSavedState());
}

TEST(EditHistory, NewAndOpenClearTheHistory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.slx"));
    {
        CSleevixDoc saved;
        SetUpFields(saved)->m_nLineCount = 2;
        ASSERT_TRUE(saved.WriteFile(path, nullptr));
    }
    CSleevixDoc doc;
    doc.Edit([&](CLabelData& d) { d.m_nLineCount = 1; });
    ASSERT_TRUE(doc.CanUndo());
    ASSERT_TRUE(doc.ReadFile(path, nullptr));
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_TRUE(doc.History().IsAtSavedState());

    doc.Edit([&](CLabelData& d) { d.m_nLineCount = 4; });
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_TRUE(doc.CanRedo());
    doc.OnNewDocument();
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.CanRedo());

    // A failed Open keeps the document and its history.
    doc.Edit([&](CLabelData& d) { d.m_nLineCount = 1; });
    EXPECT_FALSE(doc.ReadFile(dir.filePath(QStringLiteral("missing.slx")), nullptr));
    EXPECT_TRUE(doc.CanUndo());
}

TEST(EditHistory, KeepsTheNewestStepsUpToTheLimit)
{
    CEditHistory history;
    CLabelData data;
    history.Reset(data);
    for (int i = 1; i <= 250; ++i) {
        data.m_nShadowOffset = i;
        history.Record(data);
    }
    EXPECT_EQ(history.UndoCount(), CEditHistory::kDefaultMaxSteps);
    EXPECT_GE(CEditHistory::kDefaultMaxSteps, 100);
    int undone = 0;
    while (history.Undo(data))
        ++undone;
    EXPECT_EQ(undone, CEditHistory::kDefaultMaxSteps);
    EXPECT_EQ(data.m_nShadowOffset, 250 - CEditHistory::kDefaultMaxSteps);
    // The start state went with the oldest steps: no state is the saved one.
    EXPECT_FALSE(history.IsAtSavedState());
}

TEST(EditHistory, MemoryIsBoundedByTextAndPictures)
{
    const std::int64_t limit = 8 * 1024 * 1024;
    // Large texts: each step holds its own.
    {
        CEditHistory history;
        history.SetLimits(1000, limit);
        CLabelData data;
        history.Reset(data);
        for (int i = 0; i < 200; ++i) {
            data.m_strText = QString(100 * 1024, QChar(u'a' + i % 26)) + QString::number(i);
            history.Record(data);
        }
        EXPECT_LE(history.MemoryCost(), limit);
        EXPECT_GE(history.UndoCount(), 30); // 200 KiB a step: about forty fit
        EXPECT_LT(history.UndoCount(), 200);
    }
    // One picture in every step counts once.
    {
        CEditHistory history;
        history.SetLimits(1000, limit);
        CLabelData data;
        data.m_picture = MemoryPicture(1000, 1000); // 4 MB decoded
        history.Reset(data);
        for (int i = 1; i <= 150; ++i) {
            data.m_nLineCount = i;
            history.Record(data);
        }
        EXPECT_EQ(history.UndoCount(), 150);
        EXPECT_LE(history.MemoryCost(), limit);
    }
    // A different picture in every step: only the newest few stay.
    {
        CEditHistory history;
        history.SetLimits(1000, limit);
        CLabelData data;
        history.Reset(data);
        for (int i = 0; i < 20; ++i) {
            data.m_picture = MemoryPicture(1024, 512, QString::number(i)); // 2 MiB each
            history.Record(data);
        }
        EXPECT_LE(history.MemoryCost(), limit);
        // The newest two pictures, and the label as it was before them.
        EXPECT_EQ(history.UndoCount(), 3);
        // A single state larger than the limit is still kept: the document holds it anyway.
        data.m_picture = MemoryPicture(3000, 3000);
        EXPECT_FALSE(history.Keeps(data));
        history.Record(data);
        EXPECT_EQ(history.UndoCount(), 0);
        EXPECT_FALSE(history.CanRedo());
        const auto big = data.m_picture.Source();
        EXPECT_FALSE(history.Undo(data));
        EXPECT_EQ(data.m_picture.Source(), big);
    }
}

// Large states, the newest one always kept: with the bound reached the oldest
// steps go, but undo still leads back to the label as it was before them.
TEST(EditHistory, MemoryBoundKeepsTheWayBackToTheFirstState)
{
    const std::int64_t limit = 8 * 1024 * 1024;
    const QString before = QStringLiteral("before the paste");
    const QString pasted(1536 * 1024, QChar(u'p')); // 3 MiB
    struct Case {
        const char* name;
        std::vector<QString> texts; // recorded one after the other
        int undoCount;              // what stays
    };
    const Case cases[] = {
        {"paste, then two keystrokes", {pasted, pasted + u'a', pasted + QStringLiteral("ab")}, 2},
        {"two pastes, then one keystroke", {pasted, pasted + pasted.left(10), pasted + u'x'}, 2},
        {"a paste that fits", {pasted}, 1},
        {"small steps", {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEditHistory history;
        history.SetLimits(1000, limit);
        CLabelData data;
        data.m_strText = before;
        history.Reset(data);
        for (const QString& text : c.texts) {
            data.m_strText = text;
            data.m_strText.detach(); // each keystroke gives the text a buffer of its own
            EXPECT_TRUE(history.Keeps(data));
            history.Record(data);
        }
        EXPECT_LE(history.MemoryCost(), limit);
        EXPECT_EQ(history.UndoCount(), c.undoCount);
        while (history.Undo(data)) {
        }
        EXPECT_EQ(data.m_strText, before);
        // and back to the newest
        while (history.Redo(data)) {
        }
        EXPECT_EQ(data.m_strText, c.texts.back());
    }
}

// A text unchanged by an edit is one buffer for every step: many small edits
// of a label with a large text keep their steps.
TEST(EditHistory, SharedTextCountsOnce)
{
    const std::int64_t limit = 8 * 1024 * 1024;
    CEditHistory history;
    history.SetLimits(1000, limit);
    CLabelData data;
    data.m_strText = QString(1536 * 1024, QChar(u't')); // 3 MiB
    history.Reset(data);
    for (int i = 1; i <= 20; ++i) {
        data.m_nShadowOffset = i;
        EXPECT_TRUE(history.Keeps(data));
        history.Record(data);
    }
    EXPECT_EQ(history.UndoCount(), 20);
    EXPECT_LT(history.MemoryCost(), 4 * 1024 * 1024);
}

// Keeps says beforehand what Record then does: whether the edit stays undoable.
TEST(EditHistory, KeepsTellsWhetherAnEditCanBeUndone)
{
    const std::int64_t limit = 8 * 1024 * 1024;
    struct Case {
        const char* name;
        int firstChars; // text of the first state
        int nextChars;  // text of the edit
        bool keeps;
    };
    const Case cases[] = {
        {"small", 10, 20, true},
        {"large edit that fits beside the first state", 10, 3 * 1024 * 1024, true},
        {"edit larger than the bound", 10, 5 * 1024 * 1024, false},
        {"first state and edit too large together", 3 * 1024 * 1024, 2 * 1024 * 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEditHistory history;
        history.SetLimits(1000, limit);
        CLabelData data;
        data.m_strText = QString(c.firstChars, QChar(u'f'));
        history.Reset(data);
        data.m_strText = QString(c.nextChars, QChar(u'n'));
        EXPECT_EQ(history.Keeps(data), c.keeps);
        history.Record(data);
        EXPECT_EQ(history.CanUndo(), c.keeps);
        // The same design again is no edit: nothing to lose.
        EXPECT_TRUE(history.Keeps(data));
    }
}

// The one edit call: the type's rule inside it, an undo step, and only the
// changed fields announced; what changes nothing is no edit.
TEST(DocumentEdit, AppliesTheTypeRecordsAndNamesWhatChanged)
{
    CSleevixDoc doc;
    std::vector<LabelFields> heard;
    QObject::connect(&doc, &CSleevixDoc::edited, [&](LabelFields which) { heard.push_back(which); });

    EXPECT_FALSE(doc.Edit([](CLabelData& d) { d.m_crFill = d.m_crFill; }).Any());
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(doc.IsModified());

    const LabelFields which = doc.Edit([](CLabelData& d) { d.m_nLabelType = 2; });
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], which);
    EXPECT_EQ(doc.Data().m_nLabelWidth, 1200);
    EXPECT_EQ(doc.Data().m_nLineCount, 0);
    EXPECT_TRUE(which.Has(&CLabelData::m_nLabelType));
    EXPECT_TRUE(which.Has(&CLabelData::m_nLabelWidth));
    EXPECT_TRUE(which.Has(&CLabelData::m_nLineCount));
    EXPECT_FALSE(which.Has(&CLabelData::m_crFill));
    EXPECT_TRUE(doc.IsModified());

    // Undo names the fields it gave back, and is at the saved state again.
    ASSERT_TRUE(doc.Undo());
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], which);
    EXPECT_FALSE(doc.IsModified());
}

// Opening applies the label type once, in the document; the printer's
// resolution is how this machine prints. Neither is a step or unsaved.
TEST(DocumentEdit, OpeningAndThePrinterAreNoEdits)
{
    QTemporaryDir dir;
    CLabelData stored;
    stored.m_nLabelType = 3;
    QFile file(dir.filePath(QStringLiteral("back.slx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(CSleevixDoc::Save(stored));
    file.close();

    CSleevixDoc doc;
    QString error;
    ASSERT_TRUE(doc.ReadFile(file.fileName(), &error)) << error.toStdString();
    EXPECT_EQ(doc.Data().m_nLabelWidth, 1500);
    EXPECT_EQ(doc.Data().m_nLabelHeight, 1200);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.CanUndo());
    doc.SetPrinterResolution(600, 1200);
    EXPECT_EQ(doc.Data().m_nPrinterDpiY, 1200);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.CanUndo());
}

} // namespace
