#pragma once
// A single-line edit with a flat look: its own border is painted over in the
// face colour, and while the mouse is over the enabled control a thin sunken
// ring shows just outside the text area. Optionally two small raised bars to
// the left and a sunken bar to the right of the control.
#include "platform/WinTypes.h"

#include <QLineEdit>
#include <QPointer>

class CFlatEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFlatEdit(QWidget* parent = nullptr);
    ~CFlatEdit() override;

    // The text area: the widget less the two-pixel border the rings paint over.
    QRect TextArea() const;
    bool IsHover() const { return m_bHover; }
    // Sets both bar flags and repaints.
    void SetBars(bool bLeft, bool bRight);

    // Set by the owner before the control is first painted (or through SetBars).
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
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool event(QEvent* e) override;

private:
    class Outside;
    friend class Outside;
    void ReadColours();
    void SetHover(bool bHover);
    void SyncOutside();
    // Paints the rings and bars in the text area's coordinates; `inside` picks
    // the part within the widget, otherwise the part over the parent.
    void DrawEdit(QPainter& p, bool inside) const;

    bool m_bHover = false;
    // Draws the rings and bars that lie over the parent next to the control.
    QPointer<QWidget> m_pOutside;
};
