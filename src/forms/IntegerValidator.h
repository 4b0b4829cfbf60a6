#pragma once
// What a whole-number field accepts while it is typed into: digits, and a
// leading minus where the value may be negative, within a range. Anything else
// is refused at the keystroke, so the user never gets a message for a letter.
// An empty field and a lone minus are allowed as steps of typing; they are not
// numbers yet, and the form says so when the field is read (focus leaving it,
// OK). A number past the range is refused like a letter.
#include <QValidator>

class CIntegerValidator : public QValidator {
public:
    CIntegerValidator(qint64 minimum, qint64 maximum, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;

    qint64 Minimum() const { return m_nMin; }
    qint64 Maximum() const { return m_nMax; }

private:
    qint64 m_nMin;
    qint64 m_nMax;
};
