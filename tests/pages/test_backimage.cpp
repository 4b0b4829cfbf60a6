// The Image page driven through its real controls.
#include "doc_setup.h"
#include "helper_pages.h"

#include "controls/HoverButton.h"
#include "doc/SleevixDoc.h"
#include "forms/DialogUnits.h"
#include "pages/BackImageFrm.h"
#include "pages/ThumbnailWnd.h"
#include "res/ImagePageTemplate.h"
#include "view/SleevixView.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kGuardMs = 240000; // against a hang only

void WritePicture(const QString& path, int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

class ImagePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pics = dir.filePath("pics");
        ASSERT_TRUE(QDir().mkpath(pics));
        WritePicture(pics + "/first.bmp", 40, 30, QColor(255, 0, 0));
        WritePicture(pics + "/second.bmp", 30, 40, QColor(0, 0, 255));
        QFile damaged(pics + "/broken.jpg");
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("\xFF\xD8\xFF\xE0 not really a JPEG");
        damaged.close();

        doc.OnNewDocument();
        view = std::make_unique<CSleevixView>(&doc);
        page = std::make_unique<CBackImageFrm>(&doc);
        page->SetLabelView(view.get());
        page->show();
        page->OnInitialUpdate();
        WaitForFolderList();
    }

    // The browser lists its folder on its loader thread; the names arrive through
    // the event loop.
    void WaitForFolderList()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->m_wndThumbnails->IsScanComplete(); }, kGuardMs));
    }

    QAbstractButton* ModeButton(int mode) const
    {
        QAbstractButton* buttons[] = {page->m_btnCenter, page->m_btnStretch, page->m_btnTile, page->m_btnNone};
        return buttons[mode];
    }
    int CheckedMode() const
    {
        int checked = -1;
        for (int m = 0; m < 4; ++m) {
            if (ModeButton(m)->isChecked()) {
                EXPECT_EQ(checked, -1) << "two placement buttons checked";
                checked = m;
            }
        }
        return checked;
    }

    // Shows the document's picture folder, as after opening a document.
    void OpenWithPicture(const QString& path)
    {
        SetUpFields(doc)->m_picture.Load(path);
        page->OnInitialUpdate();
        WaitForFolderList();
    }

    void ClickThumbnail(const QString& name)
    {
        CThumbnailWnd* thumbs = page->m_wndThumbnails;
        for (int i = 0; i < thumbs->GetItemCount(); ++i) {
            if (thumbs->GetItemPath(i).endsWith('/' + name)) {
                ASSERT_LT(i, thumbs->GetVisibleCount());
                QTest::mouseClick(thumbs->viewport(), Qt::LeftButton, {}, thumbs->GetCellRect(i).center());
                return;
            }
        }
        FAIL() << "no thumbnail " << name.toStdString();
    }

    QTemporaryDir dir;
    QString pics;
    MessageCapture capture;
    CSleevixDoc doc;
    std::unique_ptr<CSleevixView> view;
    std::unique_ptr<CBackImageFrm> page;
};

} // namespace

TEST_F(ImagePageTest, StartShowsNoImageAndAnEmptyBrowser)
{
    EXPECT_EQ(CheckedMode(), 3);
    EXPECT_TRUE(page->m_stcFileName->text().isEmpty());
    ASSERT_NE(page->m_wndThumbnails, nullptr);
    EXPECT_EQ(page->m_wndThumbnails->GetItemCount(), 0);
    EXPECT_FALSE(page->m_wndThumbnails->IsLoaderRunning());
    // The browser sits where the hidden placeholder is.
    EXPECT_FALSE(page->m_stcThumbFrame->isVisible());
    // At the frame's place, and at least its size.
    EXPECT_EQ(page->m_wndThumbnails->pos(), page->m_stcThumbFrame->pos());
    EXPECT_GE(page->m_wndThumbnails->width(), page->m_stcThumbFrame->width());
    EXPECT_GE(page->m_wndThumbnails->height(), page->m_stcThumbFrame->height());
    EXPECT_EQ(page->m_wndThumbnails->objectName(), QStringLiteral("dlg_%1").arg(IDC_THUMBNAILS));
    EXPECT_GE(page->m_wndThumbnails->GetColumns(), 2);
    EXPECT_FALSE(page->m_btnBrowse->m_hIconHot.isNull());
    // The folder shows whole inside its button, as large as the button allows.
    const QSize icon = page->m_btnBrowse->m_hIconHot.size();
    EXPECT_LE(icon.height(), page->m_btnBrowse->height() - 4);
    EXPECT_LE(icon.width(), page->m_btnBrowse->width() - 4);
    EXPECT_GE(icon.height(), std::min(32, page->m_btnBrowse->height() - 4));
    EXPECT_FALSE(doc.IsModified());

    // A second initial update keeps the one browser window.
    CThumbnailWnd* first = page->m_wndThumbnails;
    page->OnInitialUpdate();
    EXPECT_EQ(page->m_wndThumbnails, first);
}

TEST_F(ImagePageTest, PlacementButtonsSetTheMode)
{
    const int order[] = {0, 1, 2, 3, 1};
    for (int mode : order) {
        doc.MarkSaved();
        QTest::mouseClick(ModeButton(mode), Qt::LeftButton);
        EXPECT_EQ(doc.Data().m_nImageMode, mode);
        EXPECT_EQ(CheckedMode(), mode);
        EXPECT_TRUE(doc.IsModified()) << mode;
    }
}

TEST_F(ImagePageTest, OpeningShowsFolderAndFileName)
{
    OpenWithPicture(pics + "/second.bmp");
    EXPECT_EQ(page->m_stcFileName->text(), QStringLiteral("second.bmp"));
    EXPECT_EQ(page->m_strFolder, pics);
    EXPECT_EQ(page->m_wndThumbnails->GetItemCount(), 3);

    // Each stored mode sets its button; one outside the range sets none.
    for (int mode : {0, 1, 2, 3, 7}) {
        SetUpFields(doc)->m_nImageMode = mode;
        page->OnInitialUpdate();
        EXPECT_EQ(CheckedMode(), mode <= 3 ? mode : -1);
    }
}

TEST_F(ImagePageTest, PathsSplitAtTheirLastSeparator)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"/home/ann/pics/photo.jpg", "/home/ann/pics", "photo.jpg"},
        {"C:\\Pictures\\photo.jpg", "C:\\Pictures", "photo.jpg"}, // saved on another system
        {"photo.jpg", "", "photo.jpg"},
        {"/photo.jpg", "/", "photo.jpg"},
        {"/home/ann/a\\b.jpg", "/home/ann", "a\\b.jpg"}, // a backslash in a Linux name
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CBackImageFrm::FolderOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(CBackImageFrm::FileNameOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
    }

    // A document written elsewhere still shows its picture's file name.
    SetUpFields(doc)->m_picture = CPicture(QStringLiteral("C:\\Pictures\\photo.jpg"));
    page->OnInitialUpdate();
    WaitForFolderList();
    EXPECT_EQ(page->m_stcFileName->text(), QStringLiteral("photo.jpg"));
    EXPECT_EQ(page->m_wndThumbnails->GetItemCount(), 0);
}

TEST_F(ImagePageTest, ThumbnailClickWhileNoImageLoadsAndCentres)
{
    OpenWithPicture(pics + "/nothing-here.bmp"); // the folder, but no picture yet
    ASSERT_EQ(doc.Data().m_nImageMode, 3);
    ClickThumbnail("second.bmp");
    EXPECT_TRUE(doc.Data().m_picture.IsLoaded());
    EXPECT_EQ(doc.Data().m_picture.GetPath(), pics + "/second.bmp");
    EXPECT_EQ(doc.Data().m_picture.GetWidth(), 30);
    EXPECT_EQ(page->m_stcFileName->text(), QStringLiteral("second.bmp"));
    EXPECT_EQ(doc.Data().m_nImageMode, 0);
    EXPECT_EQ(CheckedMode(), 0);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(ImagePageTest, ThumbnailClickKeepsOtherModes)
{
    OpenWithPicture(pics + "/first.bmp");
    QTest::mouseClick(ModeButton(2), Qt::LeftButton);
    ClickThumbnail("second.bmp");
    EXPECT_EQ(doc.Data().m_picture.GetPath(), pics + "/second.bmp");
    EXPECT_EQ(doc.Data().m_nImageMode, 2);
    EXPECT_EQ(CheckedMode(), 2);
}

TEST_F(ImagePageTest, UnreadableThumbnailKeepsTheCurrentPicture)
{
    OpenWithPicture(pics + "/first.bmp");
    QTest::mouseClick(ModeButton(1), Qt::LeftButton);
    doc.MarkSaved();
    const auto before = doc.Data().m_picture.Source();
    ClickThumbnail("broken.jpg");
    EXPECT_TRUE(doc.Data().m_picture.IsLoaded());
    EXPECT_EQ(doc.Data().m_picture.GetPath(), pics + "/first.bmp");
    EXPECT_EQ(doc.Data().m_picture.Source(), before);
    EXPECT_EQ(page->m_stcFileName->text(), QStringLiteral("first.bmp"));
    EXPECT_EQ(doc.Data().m_nImageMode, 1);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(ImagePageTest, NoImageHidesWithoutUnloading)
{
    OpenWithPicture(pics + "/first.bmp");
    QTest::mouseClick(ModeButton(0), Qt::LeftButton);
    const auto picture = doc.Data().m_picture.Source();
    ASSERT_NE(picture, nullptr);
    QTest::mouseClick(ModeButton(3), Qt::LeftButton);
    EXPECT_EQ(doc.Data().m_nImageMode, 3);
    EXPECT_TRUE(doc.Data().m_picture.IsLoaded());
    QTest::mouseClick(ModeButton(0), Qt::LeftButton);
    EXPECT_EQ(doc.Data().m_nImageMode, 0);
    EXPECT_EQ(doc.Data().m_picture.Source(), picture); // shown again, not read again
}

TEST_F(ImagePageTest, WithoutLabelViewAThumbnailClickDoesNothing)
{
    OpenWithPicture(pics + "/first.bmp");
    view.reset();
    ASSERT_EQ(page->LabelView(), nullptr);
    ClickThumbnail("second.bmp");
    EXPECT_EQ(doc.Data().m_picture.GetPath(), pics + "/first.bmp");
    // The placement still reaches the document.
    QTest::mouseClick(ModeButton(2), Qt::LeftButton);
    EXPECT_EQ(doc.Data().m_nImageMode, 2);
}

TEST_F(ImagePageTest, FolderButtonBrowsesAnotherFolder)
{
    OpenWithPicture(pics + "/first.bmp");
    const QString other = dir.filePath("other");
    ASSERT_TRUE(QDir().mkpath(other));
    WritePicture(other + "/only.gif.bmp", 10, 10, QColor(0, 255, 0));

    // Cancelled: nothing changes.
    QString title;
    OnNextModal([&](QWidget* modal) {
        title = modal->windowTitle();
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    QTest::mouseClick(page->m_btnBrowse, Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("Select folder with images"));
    EXPECT_EQ(page->m_strFolder, pics);
    EXPECT_EQ(page->m_wndThumbnails->GetItemCount(), 3);

    // Chosen: the browser shows the new folder; the document stays as it was.
    OnNextModal([&](QWidget* modal) {
        // The start folder is shown selected beside its siblings; click another.
        auto* list = modal->findChild<QListView*>(QStringLiteral("listView"));
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(buttons, nullptr);
        QModelIndex item;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r) {
                    const QModelIndex i = list->model()->index(r, 0, list->rootIndex());
                    if (i.data().toString() == QLatin1String("other"))
                        item = i;
                }
                return item.isValid();
            },
            kGuardMs));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    });
    QTest::mouseClick(page->m_btnBrowse, Qt::LeftButton);
    EXPECT_EQ(page->m_strFolder, other);
    WaitForFolderList();
    ASSERT_EQ(page->m_wndThumbnails->GetItemCount(), 1);
    EXPECT_EQ(page->m_stcFileName->text(), QStringLiteral("first.bmp"));
    EXPECT_EQ(doc.Data().m_picture.GetPath(), pics + "/first.bmp");
    EXPECT_FALSE(doc.IsModified());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->m_wndThumbnails->IsLoaderRunning(); }, kGuardMs));
    ClickThumbnail("only.gif.bmp");
    EXPECT_EQ(doc.Data().m_picture.GetPath(), other + "/only.gif.bmp");
}

// The picture in use is the selected cell of its folder.
TEST_F(ImagePageTest, ThePictureInUseIsSelected)
{
    // broken.jpg, first.bmp, second.bmp in name order.
    OpenWithPicture(pics + "/second.bmp");
    CThumbnailWnd* thumbs = page->m_wndThumbnails;
    ASSERT_EQ(thumbs->GetItemCount(), 3);
    EXPECT_EQ(thumbs->GetItemPath(thumbs->GetSelected()), pics + "/second.bmp");
    OpenWithPicture(pics + "/first.bmp");
    EXPECT_EQ(thumbs->GetItemPath(thumbs->GetSelected()), pics + "/first.bmp");
    EXPECT_FALSE(doc.IsModified()); // showing it is no edit
}

// Keys choose a thumbnail as clicks do: the arrows move, Enter takes the picture.
TEST_F(ImagePageTest, EnterTakesTheSelectedThumbnail)
{
    OpenWithPicture(pics + "/first.bmp");
    CThumbnailWnd* thumbs = page->m_wndThumbnails;
    thumbs->setFocus();
    QTest::keyClick(thumbs, Qt::Key_Right); // second.bmp
    EXPECT_EQ(doc.Data().m_picture.GetPath(), pics + "/first.bmp");
    EXPECT_FALSE(doc.IsModified());
    QTest::keyClick(thumbs, Qt::Key_Return);
    EXPECT_EQ(doc.Data().m_picture.GetPath(), pics + "/second.bmp");
    EXPECT_TRUE(doc.Data().m_picture.IsLoaded());
    EXPECT_EQ(page->m_stcFileName->text(), QStringLiteral("second.bmp"));
    EXPECT_EQ(doc.Data().m_nImageMode, 0);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(ImagePageTest, OpenPictureButtonTakesAFileFromAnyFolder)
{
    ASSERT_NE(page->m_btnOpenPicture, nullptr);
    EXPECT_TRUE(page->m_btnOpenPicture->isVisible());
    // Beside the folder button, on the file name's row.
    EXPECT_LT(page->m_btnOpenPicture->geometry().right(), page->m_btnBrowse->geometry().left());
    EXPECT_LT(page->m_stcFileName->geometry().right(), page->m_btnOpenPicture->geometry().left());
    EXPECT_EQ(page->m_btnOpenPicture->geometry().top(), page->m_btnBrowse->geometry().top());

    OpenWithPicture(pics + "/first.bmp");
    const QString other = dir.filePath("other");
    ASSERT_TRUE(QDir().mkpath(other));
    for (const char* name : {"b.png", "a.jpe", "c.bmp"}) {
        QImage image(24, 12, QImage::Format_RGB32);
        image.fill(QColor(0, 200, 0));
        ASSERT_TRUE(image.save(other + '/' + name, QByteArray(name).endsWith("jpe") ? "JPEG" : nullptr));
    }

    // Cancelled: nothing changes.
    QStringList filters;
    OnNextModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dlg, nullptr);
        filters = dlg->nameFilters();
        dlg->reject();
    });
    QTest::mouseClick(page->m_btnOpenPicture, Qt::LeftButton);
    EXPECT_EQ(filters, CBackImageFrm::PictureFileFilters());
    ASSERT_FALSE(filters.isEmpty());
    for (const char* ext : {"*.bmp", "*.jpg", "*.jpeg", "*.jpe", "*.png", "*.gif", "*.wmf"})
        EXPECT_TRUE(filters.first().contains(QLatin1String(ext))) << ext;
    EXPECT_EQ(doc.Data().m_picture.GetPath(), pics + "/first.bmp");
    EXPECT_FALSE(doc.IsModified());

    // Chosen: the label takes it, and the browser shows its folder with it selected.
    QString startFolder;
    OnNextModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dlg, nullptr);
        startFolder = dlg->directory().absolutePath();
        dlg->selectFile(other + "/b.png");
        static_cast<QDialog*>(dlg)->accept(); // as the Open button does
    });
    QTest::mouseClick(page->m_btnOpenPicture, Qt::LeftButton);
    EXPECT_EQ(startFolder, pics);
    EXPECT_EQ(doc.Data().m_picture.GetPath(), other + "/b.png");
    EXPECT_TRUE(doc.Data().m_picture.IsLoaded());
    EXPECT_EQ(doc.Data().m_picture.GetWidth(), 24);
    EXPECT_EQ(page->m_stcFileName->text(), QStringLiteral("b.png"));
    EXPECT_EQ(doc.Data().m_nImageMode, 0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(page->m_strFolder, other);
    WaitForFolderList();
    CThumbnailWnd* thumbs = page->m_wndThumbnails;
    ASSERT_EQ(thumbs->GetItemCount(), 3);
    EXPECT_EQ(thumbs->GetItemPath(thumbs->GetSelected()), other + "/b.png");
}

TEST_F(ImagePageTest, OpenPictureThatCannotBeReadSaysWhy)
{
    OpenWithPicture(pics + "/first.bmp");
    doc.MarkSaved();
    const auto before = doc.Data().m_picture.Source();
    OnNextModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dlg, nullptr);
        dlg->selectFile(pics + "/broken.jpg");
        static_cast<QDialog*>(dlg)->accept(); // as the Open button does
    });
    QTest::mouseClick(page->m_btnOpenPicture, Qt::LeftButton);
    ASSERT_EQ(capture.messages.size(), 1);
    EXPECT_TRUE(capture.messages.first().contains(QStringLiteral("broken.jpg")) &&
                capture.messages.first().contains(QStringLiteral("could not be read")))
        << capture.messages.first().toStdString();
    EXPECT_EQ(doc.Data().m_picture.GetPath(), pics + "/first.bmp");
    EXPECT_EQ(doc.Data().m_picture.Source(), before);
    EXPECT_EQ(page->m_stcFileName->text(), QStringLiteral("first.bmp"));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(page->m_strFolder, pics);
}

TEST_F(ImagePageTest, UnreadableThumbnailLeavesTheSelectionOnThePictureInUseAndSaysWhy)
{
    OpenWithPicture(pics + "/first.bmp");
    QMainWindow frame;
    frame.setCentralWidget(page.get()); // the page stays the fixture's to delete
    frame.show();
    CThumbnailWnd* thumbs = page->m_wndThumbnails;
    int first = -1;
    for (int i = 0; i < thumbs->GetItemCount(); ++i) {
        if (thumbs->GetItemPath(i).endsWith("/first.bmp"))
            first = i;
    }
    ASSERT_GE(first, 0);
    thumbs->SelectItem(first);
    ClickThumbnail("broken.jpg");
    EXPECT_EQ(thumbs->GetSelected(), first);
    EXPECT_EQ(page->m_stcFileName->text(), QStringLiteral("first.bmp"));
    EXPECT_TRUE(frame.statusBar()->currentMessage().contains("broken.jpg"))
        << frame.statusBar()->currentMessage().toStdString();
    frame.takeCentralWidget();
    page->setParent(nullptr);
}

TEST_F(ImagePageTest, APictureTooLargeToUndoIsAnnouncedAsItIsTaken)
{
    struct Case {
        std::int64_t historyBytes;
        bool undoable;
    };
    // The 40 x 30 picture holds 4,800 bytes.
    for (const Case& c : {Case{1024 * 1024, true}, Case{4 * 1024, false}}) {
        SCOPED_TRACE(c.historyBytes);
        doc.OnNewDocument();
        doc.ClearHistory();
        doc.History().SetLimits(200, c.historyBytes);
        QMainWindow frame;
        frame.setCentralWidget(page.get()); // the page stays the fixture's to delete
        frame.show();
        QString error;
        ASSERT_TRUE(page->SetPictureFile(pics + "/first.bmp", &error)) << error.toStdString();
        EXPECT_TRUE(doc.Data().m_picture.IsLoaded());
        EXPECT_EQ(doc.CanUndo(), c.undoable);
        EXPECT_EQ(frame.statusBar()->currentMessage().contains("cannot be undone"), !c.undoable)
            << frame.statusBar()->currentMessage().toStdString();
        frame.takeCentralWidget();
        page->setParent(nullptr);
    }
}

TEST_F(ImagePageTest, ThumbnailWindowHasTheTemplatesSizeAndGrowsWithThePage)
{
    QRect frameDu;
    for (const DlgItem& item : ImagePageTemplate().items) {
        if (item.id == IDC_THUMB_FRAME)
            frameDu = item.rect;
    }
    ASSERT_TRUE(frameDu.isValid());
    // At the template font's own metrics: three rows of cells.
    const QSize intended = MapDialogRect(frameDu, DialogBaseUnits{}).size();
    CThumbnailWnd* thumbs = page->m_wndThumbnails;
    // Inside a holder, as in the page bar: a child takes any size at once.
    QWidget holder;
    page->setParent(&holder);
    page->show();
    holder.show();
    page->resize(page->minimumSize());
    EXPECT_GE(thumbs->width(), intended.width());
    EXPECT_GE(thumbs->height(), intended.height());
    EXPECT_LE(thumbs->geometry().bottom(), page->height()) << "the page is tall enough for it";

    // A wider and taller page bar: more columns and more rows.
    const int columns = thumbs->width();
    page->resize(page->minimumSize() + QSize(200, 300));
    EXPECT_EQ(thumbs->width(), columns + 200);
    EXPECT_EQ(thumbs->geometry().bottom(), page->height() - 1 - thumbs->x());
    page->setParent(nullptr);
}
