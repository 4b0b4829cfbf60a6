#pragma once
// A combo box with a flat look: at rest no 3-D border, only a thin light frame
// around the drop-down button; under the mouse a sunken outer ring and a raised
// button; while the left button is held on it a pressed button. Behaviour is
// otherwise that of QComboBox.
#include <QComboBox>

class CFlatComboBox : public QComboBox {
    Q_OBJECT
public:
    // The looks, as drawn by DrawCombo.
    enum { FC_DRAWNORMAL = 1, FC_DRAWRAISED = 2, FC_DRAWPRESSED = 4 };

    explicit CFlatComboBox(QWidget* parent = nullptr);
    ~CFlatComboBox() override;

    // The look shown now (one of the FC_ values).
    int Look() const { return m_nLook; }
    // Width of the drop-down button column the frame is drawn around.
    int ButtonWidth() const;
    // True while some flat combo box of the program shows the hover look; at
    // most one does at any time.
    static bool IsHoverShown() { return s_pHover != nullptr; }
    // Height of the open list in pixels, with a scroll bar when the entries need
    // more; 0 leaves it to the style (some styles fill the screen with it).
    void SetDropHeight(int px) { m_nDropHeight = px; }
    int DropHeight() const { return m_nDropHeight; }

    // The left mouse button went down on this control and has not come up.
    bool m_bLBtnDown = false;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

public:
    void showPopup() override;
    void hidePopup() override;

private:
    void DrawCombo(QPainter& p, int nState, const QColor& a, const QColor& b) const;
    void HoverOn();
    void HoverOff();
    void OnLButtonUp();
    void SetLook(int nLook);

    int m_nLook = FC_DRAWNORMAL;
    int m_nDropHeight = 0;
    // The one control whose hover look is on screen, shared by the whole class.
    static CFlatComboBox* s_pHover;
};
