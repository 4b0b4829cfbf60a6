// The folder chooser: start selection, status line, results.
#include "pages/FolderDialog.h"

#include "platform/WinTypes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

constexpr int kGuardMs = 60000; // a guard against a hang only

// Runs check on the chooser once DoModal has opened it, then closes it with
// accept or reject; returns DoModal's result.
int RunWith(CFolderDialog& dlg, const std::function<void(QFileDialog*, QLabel*)>& check, bool accept)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        QFileDialog* chooser = dlg.GetDialog();
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(chooser) || chooser->isVisible());
        // The status line is ours, beside the chooser, not inside it.
        EXPECT_EQ(chooser->findChild<QLabel*>(QStringLiteral("statusText")), nullptr);
        check(chooser, chooser->window()->findChild<QLabel*>(QStringLiteral("statusText")));
        ran = true;
        auto* buttons = chooser->findChild<QDialogButtonBox*>();
        EXPECT_NE(buttons, nullptr);
        if (!buttons)
            return chooser->reject();
        QTest::mouseClick(buttons->button(accept ? QDialogButtonBox::Open : QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    // Should a check fail before answering, the chooser is closed anyway.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QFileDialog* chooser = dlg.GetDialog())
            chooser->reject();
    });
    watchdog.start(kGuardMs);
    const int result = dlg.DoModal();
    EXPECT_TRUE(ran);
    return result;
}

} // namespace

TEST(FolderDialog, ShortenPath)
{
    const QString p35(35, QLatin1Char('a'));
    EXPECT_EQ(CFolderDialog::ShortenPath(p35), p35);
    EXPECT_EQ(CFolderDialog::ShortenPath(p35 + QLatin1Char('b')), p35 + QStringLiteral("..."));
    EXPECT_EQ(CFolderDialog::ShortenPath(p35 + QLatin1Char('b')).size(), 38);
    EXPECT_EQ(CFolderDialog::ShortenPath(QString()), QString());
    EXPECT_EQ(CFolderDialog::ShortenPath(QStringLiteral("/home")), QStringLiteral("/home"));
    // Characters, not UTF-16 units: a character outside the basic plane is one
    // character and is never cut in half.
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    const QString p34 = QString(34, QLatin1Char('x'));
    EXPECT_EQ(CFolderDialog::ShortenPath(p34 + clef), p34 + clef);
    EXPECT_EQ(CFolderDialog::ShortenPath(p34 + clef + clef), p34 + clef + QStringLiteral("..."));
}

TEST(FolderDialog, OpensWithStartFolderSelectedAndReturnsIt)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString start = root.filePath(QStringLiteral("a folder with a rather long name for the status line"));
    ASSERT_TRUE(QDir().mkpath(start));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("other"))));

    CFolderDialog dlg(start, QStringLiteral("Select folder with images"), nullptr);
    const int result = RunWith(
        dlg,
        [&](QFileDialog* chooser, QLabel* status) {
            EXPECT_EQ(chooser->window()->windowTitle(), QStringLiteral("Select folder with images"));
            EXPECT_TRUE(chooser->window()->isWindow());
            EXPECT_EQ(chooser->window()->parentWidget(), nullptr); // no owner without a parent
            ASSERT_NE(status, nullptr);
            // Shown at once, before the user does anything.
            EXPECT_EQ(status->text(), CFolderDialog::ShortenPath(start));
            EXPECT_EQ(status->text().size(), 38);
            // The folder is shown selected inside its parent.
            EXPECT_EQ(chooser->directory().absolutePath(), QDir(root.path()).absolutePath());
            EXPECT_TRUE(QTest::qWaitFor([&] { return chooser->selectedFiles() == QStringList{QDir::cleanPath(start)}; },
                                        kGuardMs));
        },
        true);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetFolderPath(), QDir::cleanPath(start));
    EXPECT_EQ(dlg.GetDialog(), nullptr);
}

TEST(FolderDialog, SelectionChangeUpdatesStatusAndResult)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString start = root.filePath(QStringLiteral("start"));
    const QString other = root.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(start));
    ASSERT_TRUE(QDir().mkpath(other));

    CFolderDialog dlg(start);
    const int result = RunWith(
        dlg,
        [&](QFileDialog* chooser, QLabel* status) {
            ASSERT_NE(status, nullptr);
            // Click the other folder in the list, as a user would.
            auto* view = chooser->findChild<QListView*>(QStringLiteral("listView"));
            ASSERT_NE(view, nullptr);
            QModelIndex item;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    const QAbstractItemModel* model = view->model();
                    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
                        const QModelIndex i = model->index(r, 0, view->rootIndex());
                        if (i.data().toString() == QLatin1String("other"))
                            item = i;
                    }
                    return item.isValid();
                },
                kGuardMs));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return status->text() == CFolderDialog::ShortenPath(QDir::cleanPath(other)); }, kGuardMs))
                << status->text().toStdString();
        },
        true);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetFolderPath(), QDir::cleanPath(other));
}

TEST(FolderDialog, CancelGivesIdCancel)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    CFolderDialog dlg(root.path());
    EXPECT_EQ(RunWith(
                  dlg, [](QFileDialog*, QLabel*) {}, false),
              IDCANCEL);
    // A run may be repeated; each starts from the start folder again.
    EXPECT_EQ(RunWith(
                  dlg,
                  [&](QFileDialog*, QLabel* status) {
                      ASSERT_NE(status, nullptr);
                      EXPECT_EQ(status->text(), CFolderDialog::ShortenPath(root.path()));
                  },
                  true),
              IDOK);
    EXPECT_EQ(dlg.GetFolderPath(), QDir::cleanPath(root.path()));
}

TEST(FolderDialog, EmptyStartFolderShowsNoStatus)
{
    CFolderDialog dlg{QString()};
    RunWith(
        dlg,
        [](QFileDialog*, QLabel* status) {
            ASSERT_NE(status, nullptr);
            EXPECT_TRUE(status->text().isEmpty());
        },
        false);
}

TEST(FolderDialog, WithoutStatusTextThereIsNoStatusLine)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    CFolderDialog dlg(root.path(), QStringLiteral("Pick"), nullptr, false);
    EXPECT_EQ(RunWith(
                  dlg,
                  [](QFileDialog* chooser, QLabel* status) {
                      EXPECT_EQ(status, nullptr);
                      EXPECT_EQ(chooser->window()->windowTitle(), QStringLiteral("Pick"));
                  },
                  false),
              IDCANCEL);
}

TEST(FolderDialog, StatusFollowsAFolderTypedIntoTheDirectoryField)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString start = root.filePath(QStringLiteral("start"));
    const QString typed = root.filePath(QStringLiteral("typed/deeper"));
    ASSERT_TRUE(QDir().mkpath(start));
    ASSERT_TRUE(QDir().mkpath(typed));

    CFolderDialog dlg(start);
    const int result = RunWith(
        dlg,
        [&](QFileDialog* chooser, QLabel* status) {
            ASSERT_NE(status, nullptr);
            auto* edit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            edit->selectAll();
            // The status follows the typing as far as it names a folder: a part
            // of a name leaves the last whole one.
            QTest::keyClicks(edit, root.filePath(QStringLiteral("typ")));
            EXPECT_EQ(status->text(), CFolderDialog::ShortenPath(QDir::cleanPath(root.path())));
            QTest::keyClicks(edit, QStringLiteral("ed/deeper"));
            EXPECT_EQ(status->text(), CFolderDialog::ShortenPath(QDir::cleanPath(typed)));
            // A name relative to the folder shown.
            chooser->setDirectory(root.path());
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("start"));
            EXPECT_EQ(status->text(), CFolderDialog::ShortenPath(QDir::cleanPath(start)));
        },
        false);
    EXPECT_EQ(result, IDCANCEL);
}
