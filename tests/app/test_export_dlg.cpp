// File > Export...: the dialog writes through the command line's exporter; the
// format follows the file name and back; a failed write says why and keeps the
// dialog and the file that was there.
#include "app/ExportDlg.h"
#include "app/MainFrame.h"
#include "app/ShellDialogs.h"
#include "app/SleevixApp.h"
#include "doc/SleevixDoc.h"
#include "doc_setup.h"
#include "helper_app.h"
#include "render/LabelExport.h"
#include "res/Commands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

struct ExportFixture : ::testing::Test {
    ExportFixture()
    {
        SetUpFields(doc)->m_nLabelType = 2;
        SetUpFields(doc)->m_nLabelWidth = 1200;
        SetUpFields(doc)->m_nLabelHeight = 1200;
        SetUpFields(doc)->m_crFill = RGB(0, 0, 255);
        shell::DialogHooks hooks;
        hooks.messageBox = [this](QWidget*, const QString& text, shell::MsgKind kind) {
            messages << text;
            kinds.push_back(kind);
            return replace ? shell::Answer::Ok : shell::Answer::Cancel;
        };
        shell::SetDialogHooks(hooks);
    }
    ~ExportFixture() override { shell::SetDialogHooks({}); }

    std::unique_ptr<CExportDlg> Open(const QString& path)
    {
        auto dlg = std::make_unique<CExportDlg>(
            path, [this](const QString& p, int dpi, QString* e) { return ExportLabel(doc.Data(), p, dpi, e); },
            [this](int dpi, QString* e) { return ExportPngSize(doc.Data(), dpi, e); });
        dlg->show();
        return dlg;
    }
    // Chooses a format in the list with the keyboard, as a user does.
    static void ChooseFormat(CExportDlg& dlg, int index)
    {
        QComboBox* combo = dlg.FormatCombo();
        combo->setFocus();
        while (combo->currentIndex() < index)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > index)
            QTest::keyClick(combo, Qt::Key_Up);
    }
    static void TypePath(CExportDlg& dlg, const QString& path)
    {
        dlg.PathEdit()->setFocus();
        dlg.PathEdit()->selectAll();
        QTest::keyClicks(dlg.PathEdit(), path);
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    CSleevixDoc doc;
    QStringList messages;
    std::vector<shell::MsgKind> kinds;
    bool replace = true;
};

TEST_F(ExportFixture, PngAtTheChosenResolution)
{
    auto dlg = Open(Path("label.pdf"));
    EXPECT_EQ(dlg->GetFormat(), CExportDlg::Pdf);
    EXPECT_FALSE(dlg->DpiSpin()->isEnabled());
    EXPECT_EQ(dlg->Dpi(), 300);

    ChooseFormat(*dlg, CExportDlg::Png);
    EXPECT_EQ(dlg->FilePath(), Path("label.png"));
    EXPECT_TRUE(dlg->DpiSpin()->isEnabled());
    const QSize at300 = ExportPngSize(doc.Data(), 300, nullptr);
    EXPECT_EQ(dlg->PixelSizeLabel()->text(), QStringLiteral("%1 x %2 pixels").arg(at300.width()).arg(at300.height()));

    dlg->DpiSpin()->setFocus();
    dlg->DpiSpin()->selectAll();
    QTest::keyClicks(dlg->DpiSpin(), "150");
    EXPECT_EQ(dlg->Dpi(), 150);
    const QSize at150 = ExportPngSize(doc.Data(), 150, nullptr);
    EXPECT_EQ(dlg->PixelSizeLabel()->text(), QStringLiteral("%1 x %2 pixels").arg(at150.width()).arg(at150.height()));

    QTest::keyClick(dlg.get(), Qt::Key_Return);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(messages.isEmpty());
    const QImage png(Path("label.png"));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), at150);
    // True size: 120 mm at 150 dpi is about 709 pixels.
    EXPECT_NEAR(png.width(), 120 / 25.4 * 150, 4);
    EXPECT_EQ(QColor(png.pixel(png.width() / 2, png.height() / 2)), QColor(0, 0, 255));
}

TEST_F(ExportFixture, TypedExtensionChoosesTheFormat)
{
    struct Case {
        const char* file;
        CExportDlg::Format format;
        const char* magic;
    };
    for (Case c : {Case{"a.svg", CExportDlg::Svg, "<?xml"}, Case{"b.PDF", CExportDlg::Pdf, "%PDF"},
                   Case{"c.png", CExportDlg::Png, "\x89PNG"}}) {
        SCOPED_TRACE(c.file);
        auto dlg = Open(QString());
        TypePath(*dlg, Path(c.file));
        EXPECT_EQ(dlg->GetFormat(), c.format);
        dlg->accept();
        ASSERT_EQ(dlg->result(), QDialog::Accepted);
        QFile f(Path(c.file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(8).startsWith(c.magic));
    }
    // No extension: the chosen format's is added.
    auto dlg = Open(QString());
    TypePath(*dlg, Path("plain"));
    ChooseFormat(*dlg, CExportDlg::Svg);
    dlg->accept();
    EXPECT_TRUE(QFile::exists(Path("plain.svg")));
}

TEST_F(ExportFixture, FailedWriteSaysWhyAndKeepsEverything)
{
    // A folder that cannot exist: its parent is a file.
    QFile blocker(Path("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto dlg = Open(Path("file/label.png"));
    dlg->DpiSpin()->setValue(600);
    dlg->accept();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(kinds.back(), shell::MsgKind::Error);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("label.png"))) << messages[0].toStdString();
    EXPECT_EQ(dlg->FilePath(), Path("file/label.png"));
    EXPECT_EQ(dlg->Dpi(), 600);
    EXPECT_EQ(dlg->GetFormat(), CExportDlg::Png);

    // An existing file is replaced only when the user says so.
    messages.clear();
    QFile old(Path("old.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("keep me");
    old.close();
    replace = false;
    TypePath(*dlg, Path("old.pdf"));
    dlg->accept();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(kinds.back(), shell::MsgKind::Question);
    QFile kept(Path("old.pdf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
    kept.close();
    replace = true;
    dlg->accept();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    QFile replaced(Path("old.pdf"));
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_TRUE(replaced.read(4) == "%PDF");
}

TEST_F(ExportFixture, FileMenuCommandExportsTheOpenLabel)
{
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(program.Start());
    CSleevixApp& app = *program.app;
    app.GetDocument().Edit([](CLabelData& d) { d.m_crFill = RGB(0, 255, 0); });
    QString suggested;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CExportDlg*>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "no export dialog";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        suggested = dlg->FilePath();
        TypePath(*dlg, Path("menu.png"));
        dlg->accept();
    });
    app.GetMainFrame()->Action(ID_FILE_EXPORT)->trigger();
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("Untitled.pdf"))) << suggested.toStdString();
    const QImage png(Path("menu.png"));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), ExportPngSize(app.GetDocument().Data(), 300, nullptr));
    EXPECT_EQ(QColor(png.pixel(png.width() / 2, png.height() / 2)), QColor(0, 255, 0));
}

} // namespace
