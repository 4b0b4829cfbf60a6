#pragma once
// A push-like check box or radio button with a flat look: a thin frame at rest,
// sunken and shaded while checked or held down.
#include <QPushButton>

class CFlatCheckButton : public QPushButton {
    Q_OBJECT
public:
    explicit CFlatCheckButton(QWidget* parent = nullptr);
    explicit CFlatCheckButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};
