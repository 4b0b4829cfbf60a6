#include "forms/DialogBuilder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <gtest/gtest.h>

namespace {

DlgTemplate Sample()
{
    DlgTemplate t;
    t.id = 900;
    t.caption = "Sample";
    t.size = QSize(200, 120);
    t.items = {
        {1, DlgKind::DefPushButton, "OK", QRect(140, 7, 50, 14), DS_None, {}},
        {-1, DlgKind::GroupBox, "Group", QRect(7, 7, 120, 60), DS_None, {}},
        {10, DlgKind::Static, "Width (mm):", QRect(13, 20, 38, 8), DS_None, {}},
        {11, DlgKind::Edit, "", QRect(12, 30, 41, 12), DS_Border | DS_AutoHScroll | DS_Disabled, {}},
        {12, DlgKind::DropList, "", QRect(60, 30, 61, 49), DS_VScroll, {"Solid", "Dashed", "Dotted"}},
        {13, DlgKind::DropList, "", QRect(60, 50, 61, 49), DS_Sorted, {"beta", "Alpha", "gamma", "Delta"}},
        {20, DlgKind::RadioButton, "Left", QRect(10, 70, 30, 15), DS_PushLike | DS_Flat | DS_Group, {}},
        {21, DlgKind::RadioButton, "Center", QRect(45, 70, 30, 15), DS_PushLike | DS_Flat, {}},
        {-1, DlgKind::Static, "Other", QRect(80, 70, 20, 8), DS_Group, {}},
        {22, DlgKind::RadioButton, "A", QRect(10, 90, 30, 10), DS_Group, {}},
        {23, DlgKind::RadioButton, "B", QRect(45, 90, 30, 10), DS_None, {}},
        {30, DlgKind::CheckBox, "Bold", QRect(100, 90, 27, 15), DS_PushLike | DS_Flat, {}},
        {31, DlgKind::CheckBox, "Rounded frame:", QRect(130, 90, 60, 11), DS_TextLeft, {}},
        {40, DlgKind::Edit, "a\r\nb", QRect(7, 104, 100, 12), DS_Multiline | DS_ReadOnly | DS_VScroll, {}},
        {41, DlgKind::PushButton, "Hidden", QRect(140, 30, 50, 14), DS_Hidden | DS_Flat, {}},
        {42, DlgKind::Edit, "7", QRect(140, 50, 40, 12), DS_Border, {}},
        {43, DlgKind::SpinButton, "", QRect(180, 50, 9, 12), DS_None, {}},
        {50, DlgKind::Static, "Fits", QRect(7, 70, 60, 8), DS_None, {}},
        {51, DlgKind::Static, "A label much wider than its place", QRect(7, 80, 20, 8), DS_None, {}},
        {52, DlgKind::Static, "A label much wider than its place", QRect(7, 90, 20, 24), DS_None, {}},
    };
    return t;
}

int Round(double v)
{
    return int(std::lround(v));
}

} // namespace

TEST(DialogBuilder, PlacesItemsByTheFontsBaseUnits)
{
    QDialog dlg;
    const QFont font = DialogFont();
    const DlgWidgets w = BuildDialog(Sample(), &dlg, font);
    const DialogBaseUnits base = BaseUnitsFor(font);
    ASSERT_GT(base.cx, 0);
    ASSERT_GT(base.cy, 0);
    // x, width in quarters and y, height in eighths of the base units, rounded.
    auto px = [&](int x, int y, int cx, int cy) {
        return QRect(Round(x * base.cx / 4.0), Round(y * base.cy / 8.0), Round(cx * base.cx / 4.0),
                     Round(cy * base.cy / 8.0));
    };
    EXPECT_EQ(w[1]->geometry(), px(140, 7, 50, 14));
    EXPECT_EQ(w[11]->geometry(), px(12, 30, 41, 12));
    EXPECT_EQ(w[50]->geometry(), px(7, 70, 60, 8));
    // A drop-down list keeps its closed height; the template's height is for its list.
    const QRect list = px(60, 30, 61, 49);
    EXPECT_EQ(w[12]->geometry().topLeft(), list.topLeft());
    EXPECT_EQ(w[12]->width(), list.width());
    EXPECT_LT(w[12]->height(), list.height());
    EXPECT_EQ(w[12]->height(), w[12]->sizeHint().height());
    // The dialog takes the template's size and caption.
    EXPECT_EQ(dlg.size(), QSize(Round(200 * base.cx / 4.0), Round(120 * base.cy / 8.0)));
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_EQ(dlg.windowTitle(), "Sample");
    EXPECT_EQ(w[10]->font(), font);
}

TEST(DialogBuilder, CreatesTheKindsWithTheirStyles)
{
    QDialog dlg;
    const DlgWidgets w = BuildDialog(Sample(), &dlg);
    auto* ok = qobject_cast<QPushButton*>(w[1]);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(qobject_cast<QLabel*>(w[10])->text(), "Width (mm):");
    EXPECT_FALSE(w[11]->isEnabled());
    EXPECT_TRUE(qobject_cast<QLineEdit*>(w[11]));

    auto* combo = qobject_cast<QComboBox*>(w[12]);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), "Dotted");
    EXPECT_EQ(combo->currentIndex(), -1); // no selection until one is made

    auto* bold = qobject_cast<QPushButton*>(w[30]);
    ASSERT_TRUE(bold); // push-like check box
    EXPECT_TRUE(bold->isCheckable());
    EXPECT_TRUE(bold->isFlat());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(w[31]));

    auto* multi = qobject_cast<QPlainTextEdit*>(w[40]);
    ASSERT_TRUE(multi);
    EXPECT_TRUE(multi->isReadOnly());
    EXPECT_EQ(multi->toPlainText(), "a\nb");
    EXPECT_TRUE(multi->textInteractionFlags() & Qt::TextSelectableByKeyboard);

    EXPECT_TRUE(w[41]->isHidden());
    dlg.show();
    EXPECT_FALSE(w[41]->isVisible());
    EXPECT_TRUE(w[1]->isVisible());
    // Items without an id are built but not listed.
    EXPECT_EQ(dlg.findChildren<QGroupBox*>().size(), 1);
    EXPECT_FALSE(w.contains(-1));
}

TEST(DialogBuilder, RadioGroupsStartAtEveryGroupItem)
{
    QDialog dlg;
    const DlgWidgets w = BuildDialog(Sample(), &dlg);
    auto* left = qobject_cast<QAbstractButton*>(w[20]);
    auto* center = qobject_cast<QAbstractButton*>(w[21]);
    auto* a = qobject_cast<QAbstractButton*>(w[22]);
    auto* b = qobject_cast<QAbstractButton*>(w[23]);
    ASSERT_TRUE(left && center && a && b);
    EXPECT_TRUE(qobject_cast<QPushButton*>(left)); // push-like radio
    ASSERT_TRUE(DialogGroupOf(left));
    EXPECT_EQ(DialogGroupOf(left), DialogGroupOf(center));
    EXPECT_EQ(DialogGroupOf(a), DialogGroupOf(b));
    EXPECT_NE(DialogGroupOf(left), DialogGroupOf(a));

    left->click();
    a->click();
    EXPECT_TRUE(left->isChecked()); // the other group is independent
    center->click();
    EXPECT_FALSE(left->isChecked());
    EXPECT_TRUE(center->isChecked());
    center->click(); // clicking the checked one keeps it checked
    EXPECT_TRUE(center->isChecked());
    EXPECT_TRUE(a->isChecked());
}

TEST(DialogBuilder, SortedListsSortAsItemsAreAdded)
{
    QDialog dlg;
    const DlgWidgets w = BuildDialog(Sample(), &dlg);
    auto* combo = qobject_cast<QComboBox*>(w[13]);
    ASSERT_TRUE(combo);
    auto texts = [&] {
        QStringList l;
        for (int i = 0; i < combo->count(); ++i)
            l << combo->itemText(i);
        return l;
    };
    EXPECT_EQ(texts(), QStringList({"Alpha", "beta", "Delta", "gamma"}));
    EXPECT_EQ(combo->currentIndex(), -1);
    combo->addItem("charlie");
    combo->addItems({"Zulu", "ALPHA2", "echo"});
    EXPECT_EQ(texts(), QStringList({"Alpha", "ALPHA2", "beta", "charlie", "Delta", "echo", "gamma", "Zulu"}));
    combo->setCurrentIndex(3);
    EXPECT_EQ(combo->currentText(), "charlie");
    EXPECT_EQ(combo->findText("Delta"), 4);
}

TEST(DialogBuilder, FactoryChoosesTheClassAndTheBuilderConfiguresIt)
{
    class MyCombo : public QComboBox {
    public:
        using QComboBox::QComboBox;
    };
    QDialog dlg;
    int asked = 0;
    const DlgWidgets w =
        BuildDialog(Sample(), &dlg, DialogFont(), [&](const DlgItem& item, QWidget* parent) -> QWidget* {
            ++asked;
            if (item.kind == DlgKind::DropList)
                return new MyCombo(parent);
            return nullptr;
        });
    EXPECT_EQ(asked, int(Sample().items.size()));
    ASSERT_TRUE(dynamic_cast<MyCombo*>(w[12]));
    EXPECT_EQ(qobject_cast<QComboBox*>(w[12])->count(), 3);
    EXPECT_EQ(qobject_cast<QComboBox*>(w[13])->itemText(0), "Alpha");
    EXPECT_EQ(w[12]->parentWidget(), &dlg);
}

TEST(DialogBuilder, OneLineLabelsRunOnInsteadOfLosingWords)
{
    QDialog dlg;
    const QFont font = DialogFont();
    const DlgWidgets w = BuildDialog(Sample(), &dlg, font);
    const QFontMetrics fm(font);
    const DialogBaseUnits base = BaseUnitsFor(font);
    auto* oneLine = qobject_cast<QLabel*>(w[51]);
    auto* tall = qobject_cast<QLabel*>(w[52]);
    ASSERT_TRUE(oneLine && tall);
    EXPECT_FALSE(oneLine->wordWrap());
    EXPECT_GE(oneLine->width(), fm.horizontalAdvance(oneLine->text()));
    EXPECT_EQ(oneLine->x(), Round(7 * base.cx / 4.0));
    // Room for more lines: it wraps within its place like any static text.
    EXPECT_TRUE(tall->wordWrap());
    EXPECT_EQ(tall->width(), Round(20 * base.cx / 4.0));
}

TEST(DialogBuilder, ChildFormGetsAMinimumSize)
{
    QWidget holder;
    auto* form = new QWidget(&holder);
    BuildDialog(Sample(), form);
    const DialogBaseUnits base = BaseUnitsFor(DialogFont());
    EXPECT_EQ(form->minimumSize(), QSize(Round(200 * base.cx / 4.0), Round(120 * base.cy / 8.0)));
    EXPECT_GT(form->maximumWidth(), form->minimumWidth());
}

TEST(DialogBuilder, SpinButtonSitsBesideThePreviousEditAndStepsIt)
{
    QDialog dlg;
    const DlgWidgets w = BuildDialog(Sample(), &dlg);
    auto* edit = qobject_cast<QLineEdit*>(w[42]);
    auto* spin = qobject_cast<CUpDownCtrl*>(w[43]);
    ASSERT_TRUE(edit && spin);
    EXPECT_EQ(spin->GetBuddy(), edit);
    EXPECT_EQ(spin->geometry().left(), edit->geometry().right() + 1);
    EXPECT_EQ(spin->geometry().top(), edit->geometry().top());
    EXPECT_EQ(spin->height(), edit->height());

    spin->SetRange(0, 10);
    spin->SetPos(9);
    EXPECT_EQ(edit->text(), "9");
    spin->Step(1);
    spin->Step(1); // stops at the upper end
    EXPECT_EQ(edit->text(), "10");
    edit->setText("4"); // a typed number is where the next step starts
    spin->Step(-1);
    EXPECT_EQ(spin->GetPos(), 3);
    EXPECT_EQ(edit->text(), "3");
    edit->setText("x"); // no number: the step starts from the position
    spin->Step(1);
    EXPECT_EQ(edit->text(), "4");
    spin->SetPos(-50);
    EXPECT_EQ(edit->text(), "0");
}

TEST(DialogBuilder, GroupFrameRunsThroughTheTitleAboveTheFirstRow)
{
    // The first rows of the pages sit 9 to 13 dialog units below the box's top.
    for (int below : {9, 10, 13}) {
        SCOPED_TRACE(below);
        DlgTemplate t;
        t.size = QSize(160, 100);
        t.items = {
            {-1, DlgKind::GroupBox, "Frame", QRect(7, 7, 139, 74), DS_None, {}},
            {5, DlgKind::Static, "Select frame width:", QRect(10, 7 + below, 66, 12), DS_None, {}},
        };
        QWidget form;
        form.setAutoFillBackground(true);
        const DlgWidgets w = BuildDialog(t, &form);
        form.resize(form.minimumSize());
        auto* box = qobject_cast<QGroupBox*>(form.findChild<QGroupBox*>());
        ASSERT_NE(box, nullptr);
        const QImage img = form.grab().toImage();
        const QColor bg = img.pixelColor(0, 0);
        // The frame's top line: the first row below the box's top, right of the
        // title, that is not the background.
        const int x = box->geometry().right() - 6;
        int line = -1;
        for (int y = box->y(); y < box->geometry().bottom(); ++y) {
            if (img.pixelColor(x, y) != bg) {
                line = y;
                break;
            }
        }
        ASSERT_GE(line, 0);
        const QFontMetrics fm(box->font());
        // Through the middle of the title, as the template expects...
        EXPECT_LE(line, box->y() + fm.height() / 2 + 1);
        // ...so that the first row clears it.
        EXPECT_GT(w.value(5)->y(), line);
    }
}
