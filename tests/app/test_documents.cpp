#include "app/InstanceChannel.h"
#include "app/MainFrame.h"
#include "app/ShellDialogs.h"
#include "app/SleevixApp.h"
#include "doc_setup.h"

#include "controls/FlatComboBox.h"
#include "doc/SleevixDoc.h"
#include "helper_app.h"
#include "pages/FramePropFrm.h"
#include "res/Commands.h"
#include "view/SleevixView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <thread>

namespace {

struct TempSettings : ::testing::Environment {
    QTemporaryDir dir;
    void SetUp() override { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path()); }
};
[[maybe_unused]] ::testing::Environment* const kSettings = ::testing::AddGlobalTestEnvironment(new TempSettings);

QSettings Settings()
{
    return QSettings(QStringLiteral("Brantel/Quorvane"), QStringLiteral("Sleevix"));
}

struct DocFixture : AppFixture {
    DocFixture() { QApplication::setQuitOnLastWindowClosed(false); }

    // Writes a label file of the given type and zoom.
    QString WriteLabel(const QString& name, int type = 0, double zoom = 1.0, int lines = 3)
    {
        CSleevixDoc doc;
        SetUpFields(doc)->m_nLabelType = type;
        SetUpFields(doc)->m_dZoom = zoom;
        SetUpFields(doc)->m_nLineCount = lines;
        SetUpFields(doc)->m_strText = name;
        const QString path = dir.filePath(name);
        QString error;
        EXPECT_TRUE(doc.WriteFile(path, &error)) << error.toStdString();
        return path;
    }

    QStringList RecentMenuTexts() const
    {
        QStringList texts;
        for (QAction* a : frame->GetFileMenu()->actions()) {
            if (a->objectName().startsWith("command5761"))
                texts << a->text();
        }
        return texts;
    }
};

TEST_F(DocFixture, SaveAsAppendsTheExtensionAndRetitles)
{
    Start();
    app->GetDocument().Edit([](CLabelData& d) { d.m_strText = "hello"; });
    saveAs = dir.filePath("first");
    frame->Action(ID_FILE_SAVE_AS)->trigger();
    const QString path = dir.filePath("first.slx");
    ASSERT_TRUE(QFileInfo::exists(path));
    ASSERT_EQ(suggestedPaths.size(), 1);
    EXPECT_TRUE(suggestedPaths[0].endsWith("Untitled.slx")) << suggestedPaths[0].toStdString();
    EXPECT_EQ(frame->ShownTitle(), "Sleevix - first.slx");
    EXPECT_FALSE(app->GetDocument().IsModified());
    EXPECT_EQ(Settings().value("Recent File List/File1").toString(), path);

    // Save on a named document writes there without asking.
    app->GetDocument().Edit([](CLabelData& d) { d.m_strText = "again"; });
    frame->Action(ID_FILE_SAVE)->trigger();
    EXPECT_EQ(suggestedPaths.size(), 1);
    CSleevixDoc reread;
    QString error;
    ASSERT_TRUE(reread.ReadFile(path, &error));
    EXPECT_EQ(reread.Data().m_strText, "again");
}

TEST_F(DocFixture, SaveAsCancelledWritesNothing)
{
    Start();
    saveAs.clear();
    EXPECT_FALSE(app->OnFileSaveAs());
    EXPECT_EQ(frame->ShownTitle(), "Sleevix - Untitled");
    EXPECT_TRUE(Settings().value("Recent File List/File1").toString().isEmpty());
}

TEST_F(DocFixture, SaveFailureIsReported)
{
    Start();
    saveAs = dir.filePath("missing-folder/label.slx");
    EXPECT_FALSE(app->OnFileSaveAs());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, shell::MsgKind::Error);
    EXPECT_TRUE(messages[0].text.contains("label.slx")) << messages[0].text.toStdString();
    EXPECT_EQ(frame->ShownTitle(), "Sleevix - Untitled");
}

TEST_F(DocFixture, FiveFilesOpenedFourListed)
{
    Start();
    QStringList paths;
    for (int i = 1; i <= 5; ++i)
        paths << WriteLabel(QStringLiteral("file%1.slx").arg(i));
    for (const QString& p : paths)
        ASSERT_TRUE(app->OpenDocumentFile(p));

    const QStringList menu = RecentMenuTexts();
    ASSERT_EQ(menu.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(menu[i].startsWith(QStringLiteral("&%1 ").arg(i + 1))) << menu[i].toStdString();
        EXPECT_TRUE(menu[i].endsWith(QStringLiteral("file%1.slx").arg(5 - i))) << menu[i].toStdString();
    }
    QSettings s = Settings();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.value(QStringLiteral("Recent File List/File%1").arg(i + 1)).toString(), paths[4 - i]);
    EXPECT_FALSE(s.contains("Recent File List/File5"));

    // The next start reads the same list; choosing an entry opens it.
    app.reset();
    Start();
    ASSERT_EQ(app->RecentFiles().Files().size(), 4);
    EXPECT_EQ(app->RecentFiles().Files().first(), paths[4]);
    QAction* second = nullptr;
    for (QAction* a : frame->GetFileMenu()->actions()) {
        if (a->objectName() == QStringLiteral("command%1").arg(ID_FILE_MRU_FILE1 + 1))
            second = a;
    }
    ASSERT_NE(second, nullptr);
    second->trigger();
    EXPECT_EQ(app->GetDocument().GetPathName(), paths[3]);
    EXPECT_EQ(app->GetDocument().Data().m_strText, "file4.slx");
    EXPECT_EQ(app->RecentFiles().Files().first(), paths[3]);
}

TEST_F(DocFixture, FailedOpenKeepsTheCurrentDocument)
{
    Start();
    const QString good = WriteLabel("good.slx");
    ASSERT_TRUE(app->OpenDocumentFile(good));
    CSleevixDoc& doc = app->GetDocument();
    SetUpFields(doc)->m_crFill = RGB(255, 0, 0);
    SetUpFields(doc)->m_strText = "keep me";

    struct Case {
        const char* name;
        QByteArray bytes; // empty: the file does not exist
        const char* message;
    };
    const Case cases[] = {
        {"damaged.slx", QByteArray("\x05hello\x01\x02", 8), "Unexpected file format."},
        {"missing.slx", QByteArray(), "Failed to open document."},
    };
    for (const Case& c : cases) {
        messages.clear();
        const QString path = dir.filePath(c.name);
        if (!c.bytes.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        EXPECT_FALSE(app->OpenDocumentFile(path)) << c.name;
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(doc.Data().m_crFill, COLORREF(RGB(255, 0, 0)));
        EXPECT_EQ(doc.Data().m_strText, "keep me");
        EXPECT_EQ(doc.GetPathName(), good);
        EXPECT_EQ(frame->ShownTitle(), "Sleevix - good.slx");
        EXPECT_EQ(app->RecentFiles().Files().first(), good);
    }
}

TEST_F(DocFixture, OpenedLabelTakesItsTypeSizeAndZoom)
{
    Start();
    // Two inner lines on a CD cover: a file that holds them in field 3 alone
    // (as builds before the extension block wrote it) opens without them; one
    // saved now keeps them.
    const QString path = WriteLabel("cd.slx", 2, 2.0, 2);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    ASSERT_TRUE(saved.contains("SLXS"));
    const struct {
        const char* name;
        QByteArray bytes;
        int lines;
    } cases[] = {
        {"earlier build", saved.left(saved.indexOf("SLXS")), 0},
        {"this build", saved, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        file.close();
        openPath = path;
        frame->Action(ID_FILE_OPEN)->trigger();
        const CSleevixDoc& opened = app->GetDocument();
        EXPECT_EQ(opened.Data().m_nLineCount, c.lines);
        auto* labelPage = dynamic_cast<CFramePropFrm*>(frame->GetPage(0));
        ASSERT_NE(labelPage, nullptr);
        EXPECT_EQ(labelPage->m_cboLineCount->currentIndex(), c.lines);
        EXPECT_FALSE(opened.IsModified());
    }
    const CSleevixDoc& doc = app->GetDocument();
    EXPECT_EQ(doc.Data().m_nLabelWidth, 1200);
    EXPECT_EQ(doc.Data().m_nLabelHeight, 1200);
    EXPECT_EQ(doc.Data().m_dZoom, 2.0);
    EXPECT_EQ(frame->GetZoomCombo()->currentText(), "200");
    EXPECT_EQ(frame->GetLabelView()->GetTotalSize(), QSize(2400, 2400));
    EXPECT_EQ(frame->ShownTitle(), "Sleevix - cd.slx");
}

struct PromptCase {
    const char* name;
    shell::Answer answer;
    bool proceeds;
    bool saved;
};
void PrintTo(const PromptCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveChangesPrompt : public DocFixture, public ::testing::WithParamInterface<PromptCase> { };

TEST_P(SaveChangesPrompt, OnNew)
{
    const PromptCase& c = GetParam();
    Start();
    CSleevixDoc& doc = app->GetDocument();
    doc.Edit([](CLabelData& d) { d.m_strText = "unsaved"; });
    answer = c.answer;
    saveAs = dir.filePath("saved.slx");
    EXPECT_EQ(app->OnFileNew(), c.proceeds);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Save changes to Untitled?");
    EXPECT_EQ(messages[0].kind, shell::MsgKind::SaveChanges);
    EXPECT_EQ(doc.Data().m_strText, c.proceeds ? "" : "unsaved");
    EXPECT_EQ(QFileInfo::exists(saveAs), c.saved);
}

TEST_P(SaveChangesPrompt, OnExit)
{
    const PromptCase& c = GetParam();
    Start();
    frame->show();
    app->GetDocument().Edit([](CLabelData& d) { d.m_strText = "unsaved"; });
    answer = c.answer;
    saveAs = dir.filePath("saved.slx");
    EXPECT_EQ(frame->close(), c.proceeds);
    EXPECT_EQ(frame->isVisible(), !c.proceeds);
    EXPECT_EQ(QFileInfo::exists(saveAs), c.saved);
}

TEST_P(SaveChangesPrompt, OnOpen)
{
    const PromptCase& c = GetParam();
    Start();
    const QString other = WriteLabel("other.slx");
    app->GetDocument().Edit([](CLabelData& d) { d.m_strText = "unsaved"; });
    answer = c.answer;
    saveAs = dir.filePath("saved.slx");
    EXPECT_EQ(app->OpenDocumentFile(other), c.proceeds);
    EXPECT_EQ(app->GetDocument().GetPathName() == other, c.proceeds);
}

INSTANTIATE_TEST_SUITE_P(App, SaveChangesPrompt,
                         ::testing::Values(PromptCase{"Cancel", shell::Answer::Cancel, false, false},
                                           PromptCase{"DontSave", shell::Answer::DontSave, true, false},
                                           PromptCase{"Save", shell::Answer::Save, true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(DocFixture, UnmodifiedDocumentIsNotQuestioned)
{
    Start();
    EXPECT_TRUE(app->OnFileNew());
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(messages.empty());
}

TEST_F(DocFixture, StartsWithTheFileNamedOnTheCommandLine)
{
    const QString path = WriteLabel("start.slx", 3, 0.5);
    ShellCommand command;
    command.kind = ShellCommand::FileOpen;
    command.file = path;
    Start(command);
    EXPECT_EQ(frame->ShownTitle(), "Sleevix - start.slx");
    EXPECT_EQ(app->GetDocument().Data().m_nLabelType, 3);
    EXPECT_EQ(app->GetDocument().Data().m_nLabelWidth, 1500);
    EXPECT_EQ(frame->GetZoomCombo()->currentText(), "50");
    EXPECT_EQ(app->RecentFiles().Files().first(), path);
}

TEST_F(DocFixture, StartUpEndsWhenTheFileCannotBeOpened)
{
    ShellCommand command;
    command.kind = ShellCommand::FileOpen;
    command.file = dir.filePath("nothing-here.slx");
    app = std::make_unique<CSleevixApp>();
    EXPECT_FALSE(app->InitInstance(command));
    EXPECT_EQ(app->GetMainFrame(), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Failed to open document.");
}

TEST_F(DocFixture, ASecondStartHandsItsFileToTheRunningProgram)
{
    Start();
    const QString name = dir.filePath("instance.sock");
    app->ListenForOtherInstances(name);
    const QString path = WriteLabel("handed.slx", 1);
    bool sent = false;
    std::thread second([&] { sent = CInstanceChannel::SendToRunning(name, path, 5000); });
    for (int i = 0; i < 500 && app->GetDocument().GetPathName() != path; ++i)
        QTest::qWait(10);
    second.join();
    EXPECT_EQ(app->GetDocument().GetPathName(), path);
    EXPECT_TRUE(sent);
    EXPECT_EQ(app->GetDocument().Data().m_nLabelType, 1);
    EXPECT_EQ(frame->ShownTitle(), "Sleevix - handed.slx");
}

} // namespace

namespace {

TEST_F(DocFixture, FailedOpenRequestsFromOtherStartsAreReportedInOneMessage)
{
    Start();
    const QString good = WriteLabel("good.slx", 2);
    for (int i = 0; i < 30; ++i)
        app->QueueOpenRequest(dir.filePath(QStringLiteral("missing-%1.slx").arg(i)));
    app->QueueOpenRequest(good);
    app->OpenQueuedFiles();
    ASSERT_EQ(messages.size(), 1u);
    const QString& text = messages[0].text;
    EXPECT_EQ(messages[0].kind, shell::MsgKind::Error);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(text.contains(QStringLiteral("missing-%1.slx: Failed to open document.").arg(i))) << i;
    EXPECT_TRUE(text.contains("and 10 more")) << text.toStdString();
    EXPECT_EQ(app->GetDocument().GetPathName(), good);
    // The scheduled run finds the queue empty: still one message.
    QTest::qWait(400);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(DocFixture, OneFailedOpenRequestShowsTheUsualMessage)
{
    Start();
    app->QueueOpenRequest(dir.filePath("missing.slx"));
    app->OpenQueuedFiles();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Failed to open document.");
}

} // namespace

TEST(FileDialogs, OpenAndSaveHaveRoomForTheirColumns)
{
    QFileDialog dialog(nullptr, "Open", QDir::tempPath(), "Sleevix Files (*.slx)");
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    const QSize before = dialog.size();
    shell::FitFileDialog(dialog);
    const QFontMetrics fm(dialog.font());
    const QSize screen = dialog.screen()->availableGeometry().size();
    // Name, size, type and date side by side: about 110 characters, unless
    // the screen is smaller than that.
    EXPECT_GE(dialog.width(), std::min(fm.averageCharWidth() * 100, screen.width() * 8 / 10));
    EXPECT_GE(dialog.height(), std::min(fm.height() * 28, screen.height() * 8 / 10));
    EXPECT_LE(dialog.width(), screen.width());
    EXPECT_LE(dialog.height(), screen.height());
    EXPECT_GT(dialog.width() * dialog.height(), before.width() * before.height());
}
