#include "pages/LabelTextFrm.h"

#include "color/ColorPickerDlg.h"
#include "controls/FlatComboBox.h"
#include "controls/FlatControls.h"
#include "controls/FlatEdit.h"
#include "controls/HoverButton.h"
#include "doc/SleevixDoc.h"
#include "forms/DataExchange.h"
#include "forms/TemplateControl.h"
#include "pages/DocEdit.h"
#include "pages/SelChange.h"
#include "pages/StatusNotice.h"
#include "platform/FontResolver.h"
#include "res/PageIcons.h"
#include "res/TextPageTemplate.h"
#include "view/SleevixView.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSet>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <functional>

namespace {

// The label's text box: what a paste or a drop would insert is offered to the
// page first, which may refuse it before the box takes (and lays out) any of it.
class LabelTextEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    std::function<bool(const QString&)> m_allowInsert;

protected:
    void insertFromMimeData(const QMimeData* source) override
    {
        if (source && source->hasText() && m_allowInsert && !m_allowInsert(source->text()))
            return;
        QPlainTextEdit::insertFromMimeData(source);
    }
};

} // namespace

int FindFaceIndex(const QStringList& entries, const QString& face)
{
    if (face.isEmpty())
        return -1;
    const int n = int(entries.size());
    for (int i = 0; i < n; ++i)
        if (entries[i].compare(face, Qt::CaseInsensitive) == 0)
            return i;
    for (int k = 1; k <= n; ++k) {
        const int i = k % n;
        if (entries[i].startsWith(face, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

QStringList PlainFamilies(const QStringList& families)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& family : families) {
        const QString plain = PlainFamilyName(family);
        if (seen.contains(plain.toCaseFolded()))
            continue;
        seen.insert(plain.toCaseFolded());
        out << plain;
    }
    return out;
}

CLabelTextFrm::CLabelTextFrm(CSleevixDoc* doc, QWidget* parent) : CFormView(doc, parent)
{
    const DlgFactory flat = FlatControlFactory({IDC_TEXT_COLOR});
    const DlgWidgets w =
        BuildDialog(TextPageTemplate(), this, DialogFont(), [&flat](const DlgItem& item, QWidget* owner) {
            return item.id == IDC_LABEL_TEXT ? new LabelTextEdit(owner) : flat(item, owner);
        });
    m_btnTextColor = TemplateControl<CHoverButton>(w, IDC_TEXT_COLOR);
    m_editText = TemplateControl<QPlainTextEdit>(w, IDC_LABEL_TEXT);
    m_cboFontSize = TemplateControl<CFlatComboBox>(w, IDC_FONT_SIZE);
    m_cboFontName = TemplateControl<CFlatComboBox>(w, IDC_FONT_NAME);
    m_chkBold = TemplateControl<QAbstractButton>(w, IDC_BOLD);
    m_chkItalic = TemplateControl<QAbstractButton>(w, IDC_ITALIC);
    m_chkUnderline = TemplateControl<QAbstractButton>(w, IDC_UNDERLINE);
    m_chkStrikeOut = TemplateControl<QAbstractButton>(w, IDC_STRIKEOUT);
    m_radAlign[0] = TemplateControl<QAbstractButton>(w, IDC_ALIGN_LEFT);
    m_radAlign[1] = TemplateControl<QAbstractButton>(w, IDC_ALIGN_CENTER);
    m_radAlign[2] = TemplateControl<QAbstractButton>(w, IDC_ALIGN_RIGHT);

    // Enter in the text box starts a new line of the label, Tab leaves the box.
    m_editText->setTabChangesFocus(true);
    // Undo is the window's, for the text as for every other change.
    m_editText->setUndoRedoEnabled(false);
    if (auto* edit = dynamic_cast<LabelTextEdit*>(m_editText))
        edit->m_allowInsert = [this](const QString& text) { return AllowPaste(text); };

    connect(m_editText, &QPlainTextEdit::textChanged, this, [this] {
        if (!ddx::InExchange())
            OnApplyText();
    });
    connect(TemplateControl<QAbstractButton>(w, IDC_APPLY_TEXT), &QAbstractButton::clicked, this,
            [this] { OnApplyText(); });
    m_lblEdge[0] = TemplateControl<QWidget>(w, IDC_EDGE_TOP_LABEL);
    m_lblEdge[1] = TemplateControl<QWidget>(w, IDC_EDGE_BOTTOM_LABEL);
    m_editEdge[0] = TemplateControl<QWidget>(w, IDC_EDGE_TOP);
    m_editEdge[1] = TemplateControl<QWidget>(w, IDC_EDGE_BOTTOM);
    for (int i = 0; i < 2; ++i) {
        connect(EdgeEdit(i), &QLineEdit::textChanged, this, [this, i](const QString& text) {
            // One undo step per burst of typing, as for the label text.
            DocEdit edit(this, DocEdit::Needs::LabelView,
                         i == 0 ? QStringLiteral("edgeTextTop") : QStringLiteral("edgeTextBottom"));
            if (!edit)
                return;
            (i == 0 ? edit.Data().m_strEdgeTextTop : edit.Data().m_strEdgeTextBottom) = text;
        });
    }
    connect(m_chkBold, &QAbstractButton::clicked, this, [this] { OnBold(); });
    connect(m_chkItalic, &QAbstractButton::clicked, this, [this] { OnItalic(); });
    connect(m_chkUnderline, &QAbstractButton::clicked, this, [this] { OnUnderline(); });
    connect(m_chkStrikeOut, &QAbstractButton::clicked, this, [this] { OnStrikeOut(); });
    connect(m_radAlign[0], &QAbstractButton::clicked, this, [this] { OnAlignLeft(); });
    connect(m_radAlign[1], &QAbstractButton::clicked, this, [this] { OnAlignCenter(); });
    connect(m_radAlign[2], &QAbstractButton::clicked, this, [this] { OnAlignRight(); });
    OnSelChange(m_cboFontName, this, [this] { OnSelchangeFontName(); });
    OnSelChange(m_cboFontSize, this, [this] { OnSelchangeFontSize(); });
    connect(m_btnTextColor, &QAbstractButton::clicked, this, [this] { OnTextColor(); });
}

QStringList CLabelTextFrm::AvailableFontFamilies() const
{
    // A name with a foundry in brackets is no family name another machine knows:
    // the list and the files hold the plain family only.
    QStringList families = PlainFamilies(QFontDatabase::families());
    // Documents usually name these faces; offer them too when they are drawn
    // with an installed metric twin, so that such a document shows its font.
    for (const char* common : {"Times New Roman", "Arial", "Courier New"}) {
        const QString face = QString::fromLatin1(common);
        if (families.contains(face, Qt::CaseInsensitive))
            continue;
        const QString twin = FontResolver::ResolveFamily(face);
        if (twin.compare(face, Qt::CaseInsensitive) != 0 && families.contains(twin, Qt::CaseInsensitive))
            families << face;
    }
    return families;
}

bool CLabelTextFrm::UpdateData(bool bSaveAndValidate)
{
    ddx::Exchange dx(bSaveAndValidate);
    if (!m_bTextTooLong) {
        // Showing the text again (after an undo, say) would put the caret at the
        // start: keep it where the text stays the same, at most where it changed.
        const QString before = bSaveAndValidate ? QString() : m_editText->toPlainText();
        const int caret = m_editText->textCursor().position();
        dx.Text(m_editText, m_strLabelText);
        if (!bSaveAndValidate) {
            const QString after = m_editText->toPlainText();
            const auto differ = std::mismatch(before.begin(), before.end(), after.begin(), after.end());
            QTextCursor cursor = m_editText->textCursor();
            cursor.setPosition(std::min(caret, int(differ.second - after.begin())));
            m_editText->setTextCursor(cursor);
        }
    }
    dx.Check(m_chkBold, m_bBold);
    dx.Check(m_chkItalic, m_bItalic);
    dx.Check(m_chkStrikeOut, m_bStrikeOut);
    dx.Check(m_chkUnderline, m_bUnderline);
    dx.ListIndex(m_cboFontName, m_nFontIndex);
    dx.ListIndex(m_cboFontSize, m_nSizeIndex);
    dx.Radio({m_radAlign[0], m_radAlign[1], m_radAlign[2]}, m_nAlignIndex);
    return dx.Ok();
}

void CLabelTextFrm::OnInitialUpdate()
{
    const CSleevixDoc* doc = GetDocument();
    if (!doc)
        return;
    UpdateData(false);

    if (m_bFirstUpdate) {
        m_bFirstUpdate = false;
        // Filling the lists selects their first entry: that is not the user's choice.
        const QSignalBlocker blockNames(m_cboFontName), blockSizes(m_cboFontSize);
        m_cboFontName->addItems(AvailableFontFamilies());
        for (int mm = kMinSizeMm; mm <= kMaxSizeMm; ++mm)
            m_cboFontSize->addItem(QString::asprintf("%i mm", mm));
        m_btnTextColor->SetIcons(PageIcon(IDI_PALETTE_HOT));
        m_btnTextColor->SetIconAlign(2);
    }

    QStringList entries;
    entries.reserve(m_cboFontName->count());
    for (int i = 0; i < m_cboFontName->count(); ++i)
        entries << m_cboFontName->itemText(i);
    const LOGFONT& lf = doc->Data().m_logFont;
    m_nFontIndex = FindFaceIndex(entries, PlainFamilyName(lf.FaceName()));

    // Heights between the entries show the entry below; outside them nothing.
    const long long sizeIndex = (static_cast<long long>(lf.lfHeight) - kMinSizeMm * 10) / 10;
    m_nSizeIndex = sizeIndex >= 0 && sizeIndex < m_cboFontSize->count() ? int(sizeIndex) : -1;

    m_strLabelText = doc->Data().m_strText;
    ShowText();
    m_nAlignIndex = doc->Data().m_nTextAlign <= 2 ? int(doc->Data().m_nTextAlign) : -1;
    m_bBold = lf.lfWeight == FW_BOLD ? 1 : 0;
    m_bItalic = lf.lfItalic;
    m_bStrikeOut = lf.lfStrikeOut;
    m_bUnderline = lf.lfUnderline;
    UpdateData(false);
    ShowEdgeTexts();
}

QLineEdit* CLabelTextFrm::EdgeEdit(int i) const
{
    if (auto* flat = qobject_cast<CFlatEdit*>(m_editEdge[i]))
        return flat->LineEdit();
    return qobject_cast<QLineEdit*>(m_editEdge[i]);
}

void CLabelTextFrm::ShowEdgeTexts()
{
    const CSleevixDoc* doc = GetDocument();
    if (!doc)
        return;
    const bool disc = IsDiscLabel(doc->Data());
    const QString texts[2] = {doc->Data().m_strEdgeTextTop, doc->Data().m_strEdgeTextBottom};
    for (int i = 0; i < 2; ++i) {
        m_lblEdge[i]->setVisible(disc);
        m_editEdge[i]->setVisible(disc);
        QLineEdit* edit = EdgeEdit(i);
        if (edit->text() != texts[i]) {
            const QSignalBlocker block(edit);
            edit->setText(texts[i]);
        }
    }
}

void CLabelTextFrm::OnDocumentEdited(LabelFields which)
{
    if (which.Has(&CLabelData::m_nLabelType) || which.Has(LabelFields::kOther))
        ShowEdgeTexts();
}

namespace {

qsizetype LongestLine(QStringView text)
{
    qsizetype longest = 0;
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        // The label keeps its line breaks as CR LF.
        const bool cr = end > start && text[end - 1] == QLatin1Char('\r');
        longest = std::max(longest, end - start - (cr ? 1 : 0));
        start = end + 1;
    }
    return longest;
}

} // namespace

void CLabelTextFrm::ShowText()
{
    QString why;
    if (m_strLabelText.size() > kMaxEditChars)
        why = QStringLiteral("This text has %L1 characters, too many to edit here. The label keeps it as it is.")
                  .arg(m_strLabelText.size());
    else if (const qsizetype line = LongestLine(m_strLabelText); line > kMaxEditLineChars)
        why = QStringLiteral("This text has a line of %L1 characters, too long to edit here. The label keeps it "
                             "as it is.")
                  .arg(line);
    m_bTextTooLong = !why.isEmpty();
    m_editText->setReadOnly(m_bTextTooLong);
    m_editText->setPlaceholderText(why);
    if (m_bTextTooLong) {
        const QSignalBlocker block(m_editText);
        m_editText->clear();
    }
}

bool CLabelTextFrm::AllowPaste(const QString& text)
{
    const QTextCursor cursor = m_editText->textCursor();
    const qsizetype now = m_editText->document()->characterCount() - 1;
    const qsizetype after = now - (cursor.selectionEnd() - cursor.selectionStart()) + text.size();
    if (after > kMaxEditChars) {
        ShowStatusNotice(this, QStringLiteral("The text to paste has %L1 characters, too many for a label's text "
                                              "(at most %L2 here). The label keeps its text.")
                                   .arg(text.size())
                                   .arg(kMaxEditChars));
        return false;
    }
    const QString pasted = m_editText->toPlainText().replace(cursor.selectionStart(),
                                                             cursor.selectionEnd() - cursor.selectionStart(), text);
    if (const qsizetype line = LongestLine(pasted); line > kMaxEditLineChars) {
        ShowStatusNotice(this, QStringLiteral("The paste would make a line of %L1 characters, too long to edit here "
                                              "(at most %L2). The label keeps its text.")
                                   .arg(line)
                                   .arg(kMaxEditLineChars));
        return false;
    }
    if (const CSleevixDoc* doc = GetDocument()) {
        CLabelData next = doc->Data();
        next.m_strText = pasted;
        AnnounceIfNotUndoable(this, *doc, next);
    }
    return true;
}

template <typename F> void CLabelTextFrm::Apply(F change, const QString& mergeKey)
{
    DocEdit edit(this, DocEdit::Needs::LabelView, mergeKey);
    if (!edit)
        return;
    UpdateData(true);
    change(edit.Data());
    edit.Data().m_strText = m_strLabelText;
}

void CLabelTextFrm::OnApplyText()
{
    // Typing makes one undo step per burst.
    Apply([](CLabelData&) {}, QStringLiteral("text"));
}

void CLabelTextFrm::OnBold()
{
    Apply([this](CLabelData& d) { d.m_logFont.lfWeight = m_bBold ? FW_BOLD : FW_DONTCARE; });
}

void CLabelTextFrm::OnItalic()
{
    Apply([this](CLabelData& d) { d.m_logFont.lfItalic = std::uint8_t(m_bItalic); });
}

void CLabelTextFrm::OnUnderline()
{
    Apply([this](CLabelData& d) { d.m_logFont.lfUnderline = std::uint8_t(m_bUnderline); });
}

void CLabelTextFrm::OnStrikeOut()
{
    Apply([this](CLabelData& d) { d.m_logFont.lfStrikeOut = std::uint8_t(m_bStrikeOut); });
}

void CLabelTextFrm::OnAlignLeft()
{
    Apply([](CLabelData& d) { d.m_nTextAlign = DT_LEFT; });
}

void CLabelTextFrm::OnAlignCenter()
{
    Apply([](CLabelData& d) { d.m_nTextAlign = DT_CENTER; });
}

void CLabelTextFrm::OnAlignRight()
{
    Apply([](CLabelData& d) { d.m_nTextAlign = DT_RIGHT; });
}

void CLabelTextFrm::OnSelchangeFontName()
{
    Apply([this](CLabelData& d) {
        if (m_nFontIndex >= 0 && m_nFontIndex < m_cboFontName->count())
            d.m_logFont.SetFaceName(m_cboFontName->itemText(m_nFontIndex));
    });
}

void CLabelTextFrm::OnSelchangeFontSize()
{
    Apply([this](CLabelData& d) {
        if (m_nSizeIndex >= 0)
            d.m_logFont.lfHeight = (m_nSizeIndex + kMinSizeMm) * 10;
    });
}

void CLabelTextFrm::OnTextColor()
{
    CSleevixView* view = LabelView();
    if (!view || !view->GetHost())
        return;
    // Owned by the main window so that it stays above it.
    COLORREF picked = GetDocument()->Data().m_crText;
    if (!view->GetHost()->PickColor(picked, window()))
        return;
    Apply([picked](CLabelData& d) { d.m_crText = picked & 0xFFFFFF; });
}
