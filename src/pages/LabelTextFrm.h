#pragma once
// The "Text" page: the label's text, its font, height, styles, colour and
// justification. Every keystroke in the text box updates the label.
#include "platform/WinTypes.h"
#include "view/FormView.h"

#include <QString>
#include <QStringList>

class CFlatComboBox;
class CHoverButton;
class CSleevixView;
class QAbstractButton;
class QPlainTextEdit;
class QLineEdit;

// The font list entry for a document's face name: the entry equal to it
// (ignoring case); failing that the first entry that begins with it (ignoring
// case), looking from the second entry on and the first entry last; -1 when
// none does or the name is empty.
int FindFaceIndex(const QStringList& entries, const QString& face);

// The families of the font list: each once, by its plain name (PlainFamilyName),
// in the given order.
QStringList PlainFamilies(const QStringList& families);

class CLabelTextFrm : public CFormView {
    Q_OBJECT
public:
    explicit CLabelTextFrm(CSleevixDoc* doc, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void OnDocumentEdited(LabelFields which) override;
    bool UpdateData(bool bSaveAndValidate = true);

    void OnApplyText();
    void OnBold();
    void OnItalic();
    void OnUnderline();
    void OnStrikeOut();
    void OnAlignLeft();
    void OnAlignCenter();
    void OnAlignRight();
    void OnSelchangeFontName();
    void OnSelchangeFontSize();
    void OnTextColor();

    CHoverButton* m_btnTextColor = nullptr;
    QPlainTextEdit* m_editText = nullptr;
    // The disc's edge texts, with their captions (shown for a disc only).
    QWidget* m_editEdge[2] = {nullptr, nullptr};
    QWidget* m_lblEdge[2] = {nullptr, nullptr};
    // The line edit of an edge field (0 top, 1 bottom).
    QLineEdit* EdgeEdit(int i) const;
    CFlatComboBox* m_cboFontSize = nullptr;
    CFlatComboBox* m_cboFontName = nullptr;
    QAbstractButton* m_chkBold = nullptr;
    QAbstractButton* m_chkItalic = nullptr;
    QAbstractButton* m_chkUnderline = nullptr;
    QAbstractButton* m_chkStrikeOut = nullptr;
    QAbstractButton* m_radAlign[3] = {};
    QString m_strLabelText;
    int m_bBold = 0;
    int m_bItalic = 0;
    int m_bStrikeOut = 0;
    int m_bUnderline = 0;
    int m_nFontIndex = -1;
    int m_nSizeIndex = -1;
    int m_nAlignIndex = -1;
    bool m_bFirstUpdate = true;
    // The document's text is longer than the text box edits (kMaxEditChars,
    // or a line longer than kMaxEditLineChars): the
    // box shows why and is read-only, and the text stays in the label unchanged.
    bool m_bTextTooLong = false;

    // Sizes offered, in whole millimetres.
    static constexpr int kMinSizeMm = 3;
    static constexpr int kMaxSizeMm = 45;
    // A text box lays its whole text out, so a text of megabytes in one line took
    // seconds and gigabytes; a text typed for a label is far shorter than this.
    static constexpr qsizetype kMaxEditChars = 256 * 1024;
    // The box lays a whole line out again on every key, at about 0.4 ms per
    // thousand characters: a line this long still answers a key well within 50 ms.
    static constexpr qsizetype kMaxEditLineChars = 32 * 1024;

protected:
    // The typefaces offered in the font list (unsorted; the list sorts them).
    virtual QStringList AvailableFontFamilies() const;

private:
    // Whether a paste or drop of `text` may go into the text box: not when the
    // text would grow past kMaxEditChars or hold a line longer than
    // kMaxEditLineChars (the status bar says why).
    bool AllowPaste(const QString& text);
    // Lets the text box edit m_strLabelText, or shows instead why it cannot.
    void ShowText();
    // Reads the controls back, lets `change` write the document, stores the text
    // and redraws; nothing at all without a label view.
    template <typename F> void Apply(F change, const QString& mergeKey = QString());
    // Shows the edge fields for a disc, with its texts.
    void ShowEdgeTexts();
};
