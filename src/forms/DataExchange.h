#pragma once
// Moves values between a form's controls and its plain members, in one
// direction per run:
//
//   bool CMyPage::UpdateData(bool bSaveAndValidate)
//   {
//       ddx::Exchange dx(bSaveAndValidate);
//       dx.ListIndex(m_cboWidth, m_nWidthIndex);
//       dx.Int(m_editHeight, m_nHeightMm);
//       dx.Int(m_editWidth, m_nWidthMm);
//       return dx.Ok();
//   }
//
// Saving (controls -> members) stops at the first field that fails: the user is
// told, the field gets the focus, and that member and every later one keep
// their values. Loading (members -> controls) blocks the controls' signals
// while it sets them, so a page's change handlers do not run because of it;
// ddx::InExchange() tells handlers reached by other paths.
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace ddx {

// The message of a number field that does not parse.
inline const char* const kEnterInteger = "Please enter an integer.";

// Shows a warning with an OK button. Tests replace it to capture the text
// instead of opening a modal box; an empty function restores the default.
using MessageHook = std::function<void(QWidget* parent, const QString& text)>;
void SetMessageHook(MessageHook hook);
void ShowWarning(QWidget* parent, const QString& text);

// Parses a whole decimal number: optional blanks around it, an optional leading
// minus, digits, within the 32-bit signed range. Anything else fails.
bool ParseInt(const QString& text, int& value);

// True while any exchange is running.
bool InExchange();

class Exchange {
public:
    // bSaveAndValidate: true moves controls -> members, false members -> controls.
    explicit Exchange(bool bSaveAndValidate);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    bool IsSaving() const { return m_bSave; }
    // False once a field has failed; later calls then do nothing.
    bool Ok() const { return !m_bFailed; }

    // Current index of a list, -1 for none (an index outside the list selects nothing).
    void ListIndex(QComboBox* combo, int& index);
    // Check state: 0 clear, 1 checked, 2 indeterminate (a tri-state box only).
    void Check(QAbstractButton* button, int& state);
    void Check(QAbstractButton* button, bool& checked);
    // Index of the checked button of a radio group, -1 when none is checked.
    void Radio(const std::vector<QAbstractButton*>& buttons, int& index);
    void Radio(std::initializer_list<QAbstractButton*> buttons, int& index)
    {
        Radio(std::vector<QAbstractButton*>(buttons), index);
    }
    // A decimal integer typed into an edit ("Please enter an integer." otherwise).
    void Int(QLineEdit* edit, int& value);
    // Text as is.
    void Text(QLineEdit* edit, QString& text);
    // Multi-line text: the member keeps CR LF line breaks.
    void Text(QPlainTextEdit* edit, QString& text);

private:
    void Fail(QWidget* field, const QString& message);

    bool m_bSave;
    bool m_bFailed = false;
};

} // namespace ddx
