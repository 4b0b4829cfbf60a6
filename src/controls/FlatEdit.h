#pragma once
// A single-line edit with a flat look: a frame that owns a frameless QLineEdit
// and paints the rings around it itself. At rest the rings are the face colour,
// so the control shows the form behind it; while the mouse is over the enabled
// control, or it has the keyboard focus, a thin sunken ring shows just outside
// the text area. Optionally two small raised bars to the left and a sunken bar
// to the right of the text area, inside the frame.
#include "platform/WinTypes.h"

#include <QFrame>

class QLineEdit;

class CFlatEdit : public QFrame {
    Q_OBJECT
public:
    explicit CFlatEdit(QWidget* parent = nullptr);
    ~CFlatEdit() override;

    // The edit itself: text, validator, selection and signals are its own. It
    // is this frame's focus proxy, so focusing the frame focuses it.
    QLineEdit* LineEdit() const { return m_pEdit; }

    // The text area in this frame's coordinates: the frame less the two-pixel
    // border the rings take, and less the room of the bars that are switched on.
    QRect TextArea() const;
    bool IsHover() const { return m_bHover; }
    // Whether the sunken ring shows now (hovered or focused, and enabled).
    bool ShowsRing() const;
    // Sets both bar flags and lays the edit out again.
    void SetBars(bool bLeft, bool bRight);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Set by the owner before the control is first shown (or through SetBars).
    bool m_bLeftBars = true;
    bool m_bRightBar = true;
    COLORREF m_crHighlight;
    COLORREF m_crShadow;
    COLORREF m_crFace;

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ReadColours();
    void SetHover(bool bHover);
    // Places the edit inside the innermost ring, for the current bar flags.
    void LayoutEdit();
    // Left and right room outside the text area, by the bar flags.
    int ReachLeft() const;
    int ReachRight() const;

    QLineEdit* m_pEdit = nullptr;
    bool m_bHover = false;
};
