#pragma once
// Shared helpers of the page tests: drive the real controls as a user does.
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QWidget;

// Opens the list with the keyboard, moves to entry `index` and presses Enter,
// so the list reports one user choice. Returns false when the list did not open
// (a disabled list, for one).
bool ChooseItem(QComboBox* combo, int index);
// Same, by the entry's text.
bool ChooseText(QComboBox* combo, const QString& text);

// Collects the texts of the data-exchange warnings while it lives.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    QStringList messages;
};

// Runs `act` on the modal dialog as soon as it is shown (the next turn of its
// event loop). A watchdog closes any modal dialog that is still open after a
// while, so a test that fails to answer one never hangs.
void OnNextModal(std::function<void(QWidget* modal)> act);
