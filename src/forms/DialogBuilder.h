#pragma once
// Creates the Qt widgets of a dialog template inside a parent and places them
// by converting dialog units with the dialog font's base units.
//
//   GroupBox -> CTemplateGroupBox  Static -> QLabel (top-left, word-wrapped)
//   Edit     -> QLineEdit, or QPlainTextEdit when DS_Multiline
//   PushButton, DefPushButton -> QPushButton
//   CheckBox, RadioButton -> QCheckBox / QRadioButton, or a checkable
//               QPushButton when DS_PushLike; radio buttons are exclusive
//               within a group, and every DS_Group item starts a new group
//   DropList -> QComboBox with the template's items, no selection
//   Icon, Frame -> QLabel          SpinButton -> CUpDownCtrl on the edit before it
//   Custom   -> a plain QWidget placeholder
//
// A factory hook lets the caller choose the class of an item's widget (a flat
// combo box, a hover button, ...); the builder then configures that widget
// like its own by what it is (a QComboBox gets the items, a QLineEdit the
// read-only flag, and so on).
#include "forms/DialogTemplate.h"

#include <QFont>
#include <QGroupBox>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QComboBox;
class QLineEdit;

// Returns the widget for an item, created with `parent`, or nullptr to let the
// builder create its default one.
using DlgFactory = std::function<QWidget*(const DlgItem& item, QWidget* parent)>;

// Builds every item of `tpl` in `parent` (which gets the font, and for a
// window also the caption) and sizes `parent` to the template: fixed for a
// window, minimum for a child. Items are created in template order, which is
// also their tab order. Returns the widgets by control id.
DlgWidgets BuildDialog(const DlgTemplate& tpl, QWidget* parent, const QFont& font = DialogFont(),
                       const DlgFactory& factory = {});

// The pixel rectangle of an item's template rectangle for the given font.
// BuildDialog places every item there, except that a drop-down list keeps the
// height of its closed box and the template's height sizes the dropped list.
QRect DialogItemRect(const DlgItem& item, const QFont& font);

// Keeps a combo box's items sorted, case-insensitively, as they are added
// (addItem / addItems). Indexes are positions in the sorted list.
void MakeSortedList(QComboBox* combo);

// The button group a radio button was put in by BuildDialog, or nullptr.
QButtonGroup* DialogGroupOf(QWidget* button);

// A group box whose frame runs through the middle of its title, the way the
// templates were laid out: their first rows sit just below that line. The
// styles' own group box draws the title above the frame, and the frame then
// crosses the first row.
class CTemplateGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit CTemplateGroupBox(QWidget* parent = nullptr) : QGroupBox(parent) { }
    // The row of the frame's top line, half a title height down.
    int FrameTop() const;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// An up-down control: two arrow buttons beside a buddy edit. Stepping reads the
// buddy's number (the current position when it holds none), steps within the
// range and writes the new position into the buddy as a decimal number. The
// up and down arrow keys in the buddy step too.
class CUpDownCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CUpDownCtrl(QWidget* parent = nullptr);

    // Takes the edit as buddy; with `alignRight` the edit gives up room at its
    // right for the arrows, which then sit beside it at its height.
    void SetBuddy(QLineEdit* buddy, bool alignRight = true);
    QLineEdit* GetBuddy() const { return m_pBuddy; }
    void SetRange(int nLower, int nUpper);
    int Lower() const { return m_nLower; }
    int Upper() const { return m_nUpper; }
    // Clamps to the range and writes the buddy's text.
    void SetPos(int nPos);
    int GetPos() const { return m_nPos; }
    // One step up (+1) or down (-1), as an arrow click.
    void Step(int nDelta);

signals:
    // After every position change caused by the arrows or the keys.
    void positionChanged(int nPos);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLineEdit* m_pBuddy = nullptr;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    int m_nPressed = 0; // +1 upper arrow held, -1 lower arrow held
};
