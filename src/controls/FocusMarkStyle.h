#pragma once
// The program's style: the desktop's own, with a visible keyboard focus mark on
// push buttons. Some styles draw the focused button exactly like the default
// button, so in a dialog the user could not tell where Tab had gone.
#include <QProxyStyle>

class CFocusMarkStyle : public QProxyStyle {
    Q_OBJECT
public:
    // base null: the application's default style.
    explicit CFocusMarkStyle(QStyle* base = nullptr);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

// Makes CFocusMarkStyle the application's style (once; later calls keep it).
void InstallFocusMarkStyle();
