// Every control the Tab key reaches shows that it has the keyboard focus: on
// each page, in the main window, the thumbnails and every dialog, the pixels in
// and around the control differ between having the focus and not having it.
#include "app/AboutDlg.h"
#include "app/ExportDlg.h"
#include "app/MainFrame.h"
#include "app/PrintSheetDlg.h"
#include "app/ShellDialogs.h"
#include "app/SleevixApp.h"
#include "color/ColorPickerDlg.h"
#include "controls/FlatComboBox.h"
#include "controls/FocusMarkStyle.h"
#include "doc/SleevixDoc.h"
#include "helper_app.h"
#include "pages/BackImageFrm.h"
#include "pages/FolderDialog.h"
#include "pages/FramePropFrm.h"
#include "pages/FramePropertiesDlg.h"
#include "pages/ThumbnailWnd.h"
#include "view/PrintSetupDlg.h"
#include "view/SleevixView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

// One focus stop: the control, where it is in its window, and the window as it
// looked while the control had the focus.
struct Stop {
    QPointer<QWidget> widget;
    QString name;
    QRect region;
    QImage shot;
};

QString NameOf(const QWidget* w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char(' ') + w->objectName();
    if (const QWidget* p = w->parentWidget(); p && w->objectName().isEmpty() && !p->objectName().isEmpty())
        name += QStringLiteral(" in ") + p->objectName();
    return name;
}

// What the window shows now: its backing store as the screen has it, so a
// control that forgets to repaint when the focus comes or goes shows no mark
// (rendering the window afresh would paint one anyway).
QImage Shot(QWidget* window)
{
    QApplication::processEvents();
    QApplication::processEvents();
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Presses Tab from `first` as a user does until the focus comes back to a
// control already seen, and records each control `mine` accepts.
std::vector<Stop> TabThrough(QWidget* window, QWidget* first, const std::function<bool(QWidget*)>& mine)
{
    std::vector<Stop> stops;
    first->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    std::vector<QWidget*> seen;
    for (int i = 0; i < 200; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        if (std::find(seen.begin(), seen.end(), focus) != seen.end())
            break;
        seen.push_back(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || now->window() != window)
            break;
        if (!mine(now))
            continue;
        // The mark may lie just outside the control, as the flat rings do.
        const QRect region =
            QRect(now->mapTo(window, QPoint(0, 0)), now->size()).adjusted(-4, -4, 4, 4).intersected(window->rect());
        stops.push_back({now, NameOf(now), region, Shot(window)});
    }
    return stops;
}

// For each stop, compares its region with the same region while the focus was
// on a control that lies elsewhere.
void ExpectMarks(const std::vector<Stop>& stops, QWidget* window, const char* surface)
{
    SCOPED_TRACE(surface);
    ASSERT_FALSE(stops.empty()) << "the Tab key reaches nothing";
    for (const Stop& s : stops) {
        const Stop* other = nullptr;
        for (const Stop& o : stops) {
            if (o.widget != s.widget && !o.region.intersects(s.region) && o.shot.size() == s.shot.size()) {
                other = &o;
                break;
            }
        }
        QImage without;
        if (other) {
            without = other->shot.copy(s.region);
        } else {
            // Nothing elsewhere takes the focus: take it away from the window's controls.
            s.widget->clearFocus();
            without = Shot(window).copy(s.region);
        }
        EXPECT_NE(s.shot.copy(s.region), without) << "no focus mark on " << s.name.toStdString();
    }
}

// Shows a window, waits until it is active, and checks every control Tab reaches.
void CheckWindow(
    QWidget* window, QWidget* first, const char* surface,
    const std::function<bool(QWidget*)>& mine = [](QWidget*) { return true; })
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << surface;
    ExpectMarks(TabThrough(window, first, mine), window, surface);
}

struct FocusFixture : AppFixture {
    FocusFixture()
    {
        // A steady caret: what differs is the mark, not a blink.
        QApplication::setCursorFlashTime(0);
        // The program's style, as it sets it at start.
        InstallFocusMarkStyle();
        saveChangesAnswer = shell::Answer::DontSave;
    }

    void StartProgram()
    {
        Start();
        ASSERT_NE(frame, nullptr);
        frame->resize(1100, 760);
    }

    // A folder with a few small pictures for the thumbnails.
    QString PictureFolder()
    {
        const QString folder = dir.filePath(QStringLiteral("pictures"));
        QDir().mkpath(folder);
        for (int i = 0; i < 3; ++i) {
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(QColor(40 * i, 120, 200 - 40 * i));
            img.save(folder + QStringLiteral("/p%1.png").arg(i));
        }
        return folder;
    }
};

TEST_F(FocusFixture, EveryPageControlShowsTheFocus)
{
    StartProgram();
    struct Page {
        const char* name;
        int index;
    };
    for (const Page page : {Page{"Label page", 0}, Page{"Fill page", 1}, Page{"Image page", 2}, Page{"Text page", 3}}) {
        frame->GetPageTabs()->setCurrentIndex(page.index);
        QWidget* form = frame->GetPage(page.index);
        if (auto* label = qobject_cast<CFramePropFrm*>(form)) {
            // "Create Your Own" enables the size fields.
            label->m_cboLabelType->setCurrentIndex(label->m_cboLabelType->count() - 1);
        }
        if (auto* image = qobject_cast<CBackImageFrm*>(form))
            image->m_wndThumbnails->SetFolder(PictureFolder());
        CheckWindow(frame, frame->GetPageTabs()->tabBar(), page.name,
                    [form](QWidget* w) { return form->isAncestorOf(w); });
    }
}

TEST_F(FocusFixture, TheMainWindowsOwnControlsShowTheFocus)
{
    StartProgram();
    CheckWindow(frame, frame->GetPageTabs()->tabBar(), "main window", [this](QWidget* w) {
        for (int i = 0; i < frame->GetPageTabs()->count(); ++i) {
            if (frame->GetPage(i)->isAncestorOf(w))
                return false;
        }
        return true;
    });
}

TEST_F(FocusFixture, AnEmptyThumbnailWindowShowsTheFocus)
{
    StartProgram();
    frame->GetPageTabs()->setCurrentIndex(2);
    auto* image = qobject_cast<CBackImageFrm*>(frame->GetPage(2));
    ASSERT_NE(image, nullptr);
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    image->m_wndThumbnails->SetFolder(empty);
    CThumbnailWnd* thumbs = image->m_wndThumbnails;
    CheckWindow(frame, frame->GetPageTabs()->tabBar(), "empty thumbnails",
                [thumbs](QWidget* w) { return w == thumbs || thumbs->isAncestorOf(w); });
}

TEST_F(FocusFixture, EveryDialogControlShowsTheFocus)
{
    CSleevixDoc doc;
    QPrinter printer;
    struct Dialog {
        const char* name;
        std::function<QDialog*()> make;
    };
    const Dialog dialogs[] = {
        {"Frame Properties",
         [] {
             auto* d = new CFramePropertiesDlg(nullptr);
             d->OnInitDialog();
             return static_cast<QDialog*>(d);
         }},
        {"colour picker", [] { return static_cast<QDialog*>(new CColorPickerDlg(RGB(10, 120, 200), nullptr)); }},
        {"About", [] { return static_cast<QDialog*>(new CAboutDlg(nullptr)); }},
        {"Print Setup", [&printer] { return static_cast<QDialog*>(new CPrintSetupDlg(printer, nullptr)); }},
        {"Export",
         [this] {
             return static_cast<QDialog*>(new CExportDlg(
                 dir.filePath(QStringLiteral("label.png")), [](const QString&, int, QString*) { return true; },
                 [](int dpi, QString*) { return QSize(dpi, dpi); }, nullptr));
         }},
        {"print sheet", [&doc] { return static_cast<QDialog*>(new CPrintSheetDlg(doc, nullptr)); }},
    };
    for (const Dialog& d : dialogs) {
        std::unique_ptr<QDialog> dlg(d.make());
        QWidget* first = dlg->focusWidget() ? dlg->focusWidget() : dlg->nextInFocusChain();
        CheckWindow(dlg.get(), first, d.name);
        dlg->hide();
    }
}

TEST_F(FocusFixture, TheFolderChooserShowsTheFocus)
{
    CFolderDialog folder(PictureFolder(), QStringLiteral("Select folder with images"));
    bool checked = false;
    QTimer::singleShot(0, [&] {
        QFileDialog* chooser = folder.GetDialog();
        ASSERT_NE(chooser, nullptr);
        QWidget* window = chooser->window();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ExpectMarks(TabThrough(window, chooser->nextInFocusChain(), [](QWidget*) { return true; }), window,
                    "folder chooser");
        checked = true;
        window->close();
    });
    folder.DoModal();
    EXPECT_TRUE(checked);
}

} // namespace
