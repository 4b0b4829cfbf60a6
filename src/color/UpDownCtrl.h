#pragma once
// A pair of small arrow buttons that step a number kept in a buddy line edit:
// the position is written into the edit as a decimal number, and the Up and
// Down keys in the edit step it too. The edit itself accepts any text; what a
// typed value means is up to whoever listens to the edit.
#include <QWidget>

class QLineEdit;
class QToolButton;

class CUpDownCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CUpDownCtrl(QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* edit);
    QLineEdit* Buddy() const { return m_buddy; }
    void SetRange(int lower, int upper);
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    // Sets the position (limited to the range) and writes it into the buddy.
    void SetPos(int pos);
    int Pos() const { return m_pos; }
    // Steps from the number the buddy shows (or the last position when it shows
    // none), staying inside the range.
    void Step(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_buddy = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
};
