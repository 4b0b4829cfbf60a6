#include "forms/DataExchange.h"

#include "platform/ParseText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <limits>

namespace ddx {
namespace {
MessageHook& Hook()
{
    static MessageHook hook;
    return hook;
}
int g_nDepth = 0;

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
} // namespace

void SetMessageHook(MessageHook hook)
{
    Hook() = std::move(hook);
}

void ShowWarning(QWidget* parent, const QString& text)
{
    if (Hook()) {
        Hook()(parent, text);
        return;
    }
    QWidget* owner = parent ? parent->window() : nullptr;
    QMessageBox::warning(owner, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok);
}

bool ParseInt(const QString& text, int& value)
{
    // Blanks around the number are allowed here, as the field's user sees none.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return ParseDecimalInt(QStringView(text).mid(begin, end - begin), std::numeric_limits<int>::min(),
                           std::numeric_limits<int>::max(), value);
}

bool InExchange()
{
    return g_nDepth > 0;
}

Exchange::Exchange(bool bSaveAndValidate) : m_bSave(bSaveAndValidate)
{
    ++g_nDepth;
}

Exchange::~Exchange()
{
    --g_nDepth;
}

void Exchange::Fail(QWidget* field, const QString& message)
{
    m_bFailed = true;
    ShowWarning(field, message);
    if (field)
        field->setFocus(Qt::OtherFocusReason);
}

void Exchange::ListIndex(QComboBox* combo, int& index)
{
    if (m_bFailed || !combo)
        return;
    if (m_bSave) {
        index = combo->currentIndex();
    } else {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
}

void Exchange::Check(QAbstractButton* button, int& state)
{
    if (m_bFailed || !button)
        return;
    auto* box = qobject_cast<QCheckBox*>(button);
    if (m_bSave) {
        if (box && box->isTristate())
            state = int(box->checkState()) == Qt::PartiallyChecked ? 2 : (box->isChecked() ? 1 : 0);
        else
            state = button->isChecked() ? 1 : 0;
    } else {
        const QSignalBlocker block(button);
        if (box && box->isTristate() && state == 2)
            box->setCheckState(Qt::PartiallyChecked);
        else
            button->setChecked(state != 0);
    }
}

void Exchange::Check(QAbstractButton* button, bool& checked)
{
    int state = checked ? 1 : 0;
    Check(button, state);
    if (m_bSave && !m_bFailed && button)
        checked = state != 0;
}

void Exchange::Radio(const std::vector<QAbstractButton*>& buttons, int& index)
{
    if (m_bFailed)
        return;
    if (m_bSave) {
        index = -1;
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i] && buttons[i]->isChecked()) {
                index = int(i);
                break;
            }
        }
        return;
    }
    // An exclusive group refuses to clear its checked button; open it while we set.
    std::vector<QButtonGroup*> opened;
    for (QAbstractButton* b : buttons) {
        if (b && b->group() && b->group()->exclusive()) {
            b->group()->setExclusive(false);
            opened.push_back(b->group());
        }
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        QAbstractButton* b = buttons[i];
        if (!b)
            continue;
        const bool auto_ = b->autoExclusive();
        b->setAutoExclusive(false);
        const QSignalBlocker block(b);
        b->setChecked(int(i) == index);
        b->setAutoExclusive(auto_);
    }
    for (QButtonGroup* g : opened)
        g->setExclusive(true);
}

void Exchange::Int(QLineEdit* edit, int& value)
{
    if (m_bFailed || !edit)
        return;
    if (m_bSave) {
        int parsed = 0;
        if (!ParseInt(edit->text(), parsed)) {
            Fail(edit, QString::fromLatin1(kEnterInteger));
            edit->selectAll();
            return;
        }
        value = parsed;
    } else {
        const QSignalBlocker block(edit);
        edit->setText(QString::number(value));
    }
}

void Exchange::Text(QLineEdit* edit, QString& text)
{
    if (m_bFailed || !edit)
        return;
    if (m_bSave) {
        text = edit->text();
    } else {
        const QSignalBlocker block(edit);
        edit->setText(text);
    }
}

void Exchange::Text(QPlainTextEdit* edit, QString& text)
{
    if (m_bFailed || !edit)
        return;
    if (m_bSave) {
        QString t = edit->toPlainText();
        t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        text = t;
    } else {
        QString t = text;
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QSignalBlocker block(edit);
        edit->setPlainText(t);
    }
}

} // namespace ddx
