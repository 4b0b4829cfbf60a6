#pragma once
// An owner-drawn push button with a flat look: at rest only its face colour, an
// icon and its caption; under the mouse a thin raised frame and its hot icon;
// while pressed a sunken frame with icon and caption shifted one pixel right and
// down. Clicking emits clicked() as usual; a double click counts as two clicks.
#include "platform/WinTypes.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <cstdint>

// Where the icon and the caption go in the button rectangle R, for the icon
// alignment (0 left of, 1 above, 2 right of the caption) and the icon size.
// `icon` is where the icon's top-left corner is drawn (and the clip, with R's
// right and bottom); `caption` is the rectangle the caption is centred in.
struct HoverButtonLayout {
    QRect icon;
    QRect caption;
};
HoverButtonLayout LayoutHoverButton(const QRect& R, int nIconAlign, int cxIcon, int cyIcon, bool bCaption,
                                    bool bPressed);

class CHoverButton : public QPushButton {
    Q_OBJECT
public:
    explicit CHoverButton(QWidget* parent = nullptr);
    explicit CHoverButton(const QString& text, QWidget* parent = nullptr);

    // The icons, 32 x 32 in this program. The hot one is drawn while hovered or
    // pressed; a null normal icon means the hot one is used for both states,
    // and a null hot icon means no icon at all.
    void SetIcons(const QIcon& hot, const QIcon& normal = QIcon());
    void SetIconHandles(const QPixmap& hot, const QPixmap& normal = QPixmap());
    // 0, 1 or 2; any other value keeps the alignment. Repaints in every case.
    void SetIconAlign(int nAlign);

    int IconAlign() const { return m_nIconAlign; }
    bool IsHover() const { return m_bHover != 0; }
    QSize sizeHint() const override;

    // Members of the look; the four colours are read once, at construction.
    int m_nIconAlign = 0;
    int m_bHover = 0;
    QPixmap m_hIconHot;
    QPixmap m_hIconNormal;
    std::uint8_t m_cyIcon = 0;
    std::uint8_t m_cxIcon = 0;
    COLORREF m_crBackNormal;
    COLORREF m_crTextNormal;
    COLORREF m_crBackHot;
    COLORREF m_crTextHot;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void Init();
    void DrawItem(QPainter& p);
    void OnMouseMove(const QPoint& pos, Qt::MouseButtons buttons);
    void SetHover(bool bHover);
};
