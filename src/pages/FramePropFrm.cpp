#include "pages/FramePropFrm.h"

#include "controls/FlatComboBox.h"
#include "controls/FlatControls.h"
#include "controls/FlatEdit.h"
#include "controls/HoverButton.h"
#include "doc/SleevixDoc.h"
#include "forms/DataExchange.h"
#include "forms/IntegerValidator.h"
#include "forms/TemplateControl.h"
#include "pages/DocEdit.h"
#include "pages/SelChange.h"
#include "res/LabelPageTemplate.h"
#include "res/PageIcons.h"
#include "view/SleevixView.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <limits>

namespace {
// Frame-width list entry i stands for m_nFrameWidth = i + 1.
constexpr int kFrameWidths = 4;
constexpr int kLineCounts = 5;
constexpr int kLineStyles = 4;

int IndexIn(long long value, int count)
{
    return value >= 0 && value < count ? int(value) : -1;
}

// What the size edits let through as typed: numbers whose tenths of a
// millimetre fit the document's 32-bit fields. Whether a size is one a label
// may have is checked when the field is left.
constexpr qint64 kMaxTypedMm = std::numeric_limits<std::int32_t>::max() / 10;
constexpr qint64 kMinTypedMm = std::numeric_limits<std::int32_t>::min() / 10;

// A typed size is stored in tenths of a millimetre; refuse what would not fit.
bool TenthsFit(int mm)
{
    const long long tenths = 10LL * mm;
    return tenths >= std::numeric_limits<std::int32_t>::min() && tenths <= std::numeric_limits<std::int32_t>::max();
}

bool SizeInRange(int mm)
{
    return mm >= kMinLabelSizeMm && mm <= kMaxLabelSizeMm;
}

// The typed size, when it is a number a label may have.
bool TypedSizeInRange(const CFlatEdit* edit)
{
    int mm = 0;
    return edit->LineEdit()->hasAcceptableInput() && ddx::ParseInt(edit->LineEdit()->text(), mm) && SizeInRange(mm);
}

// A diameter as typed: millimetres with at most one decimal, in tenths. Four
// digits are more than any disc needs, so the tenths always fit.
const QRegularExpression& DiameterPattern()
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,4})(?:\\.([0-9]))?$"));
    return re;
}

bool ParseDiameter(const QString& text, std::int32_t& tenths)
{
    const QRegularExpressionMatch m = DiameterPattern().match(text);
    if (!m.hasMatch())
        return false;
    tenths = m.captured(1).toInt() * 10 + (m.captured(2).isEmpty() ? 0 : m.captured(2).toInt());
    return true;
}

QString DiameterText(std::int32_t tenths)
{
    return QString::number(tenths / 10.0, 'f', 1);
}

// The preset row of a diameter pair, or -1.
int DiscPresetIndex(std::int32_t outer, std::int32_t hole)
{
    for (std::size_t i = 0; i < kDiscPresets.size(); ++i) {
        if (kDiscPresets[i].outer == outer && kDiscPresets[i].hole == hole)
            return int(i);
    }
    return -1;
}
} // namespace

CFramePropFrm::CFramePropFrm(CSleevixDoc* doc, QWidget* parent) : CFormView(doc, parent)
{
    const DlgWidgets w = BuildDialog(LabelPageTemplate(), this, DialogFont(),
                                     FlatControlFactory({IDC_FRAME_COLOR}, {IDC_LABEL_WIDTH, IDC_LABEL_HEIGHT}));
    m_cboLineStyle = TemplateControl<CFlatComboBox>(w, IDC_LINE_STYLE);
    m_cboFrameWidth = TemplateControl<CFlatComboBox>(w, IDC_FRAME_WIDTH);
    m_cboLineCount = TemplateControl<CFlatComboBox>(w, IDC_LINE_COUNT);
    m_editWidth = TemplateControl<CFlatEdit>(w, IDC_LABEL_WIDTH);
    m_editHeight = TemplateControl<CFlatEdit>(w, IDC_LABEL_HEIGHT);
    m_cboLabelType = TemplateControl<CFlatComboBox>(w, IDC_LABEL_TYPE);
    {
        const QSignalBlocker block(m_cboLabelType);
        for (const LabelType& type : kLabelTypes)
            m_cboLabelType->addItem(QString::fromLatin1(type.name));
    }
    m_chkRoundFrame = TemplateControl<QAbstractButton>(w, IDC_ROUND_FRAME);
    m_btnFrameColor = TemplateControl<CHoverButton>(w, IDC_FRAME_COLOR);
    m_cboDiscSize = TemplateControl<CFlatComboBox>(w, IDC_DISC_SIZE);
    {
        const QSignalBlocker block(m_cboDiscSize);
        for (const DiscPreset& preset : kDiscPresets)
            m_cboDiscSize->addItem(QString::fromLatin1(preset.name));
    }
    m_cboDiscSize->hide();
    m_lblWidth = TemplateControl<QLabel>(w, IDC_LABEL_WIDTH_TEXT);
    m_lblHeight = TemplateControl<QLabel>(w, IDC_LABEL_HEIGHT_TEXT);

    // The frame lists take the room from their labels' text to the group's
    // edge: at the template's width "3 pt - Semi-bold" does not fit.
    int textRight = 0;
    int boxRight = 0;
    for (const QLabel* label : findChildren<QLabel*>()) {
        if (label->text().startsWith(QLatin1String("Select ")))
            textRight = std::max(textRight, label->x() + label->fontMetrics().horizontalAdvance(label->text()));
    }
    for (const QGroupBox* box : findChildren<QGroupBox*>()) {
        if (box->geometry().contains(m_cboFrameWidth->geometry().center()))
            boxRight = box->geometry().right();
    }
    // What the longest entry needs, with the box's arrow and margins and a
    // little room besides (the flat rings and the focus mark sit inside the
    // field, and at a screen scale of 2 the text can come out a pixel or two
    // wider than measured here); the groups widen a little where the desktop's
    // font is wider than the template's.
    constexpr int kSlack = 4;
    int need = 0;
    for (CFlatComboBox* combo : {m_cboFrameWidth, m_cboLineCount, m_cboLineStyle}) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.rect = combo->rect();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        for (int i = 0; i < combo->count(); ++i)
            need = std::max(need, combo->fontMetrics().horizontalAdvance(combo->itemText(i)) + combo->width() -
                                      field.width() + kSlack);
    }
    if (textRight > 0 && boxRight > 0) {
        const int left = std::min(m_cboFrameWidth->x(), textRight + 6);
        int right = std::max(m_cboFrameWidth->geometry().right(), boxRight - 5);
        if (const int extra = left + need - 1 - right; extra > 0) {
            for (QGroupBox* box : findChildren<QGroupBox*>())
                box->resize(box->width() + extra, box->height());
            right += extra;
            setMinimumWidth(minimumWidth() + extra);
            setMaximumWidth(std::max(maximumWidth(), minimumWidth()));
        }
        for (CFlatComboBox* combo : {m_cboFrameWidth, m_cboLineCount, m_cboLineStyle}) {
            const QRect g = combo->geometry();
            combo->setGeometry(std::min(g.left(), left), g.top(), right - std::min(g.left(), left) + 1, g.height());
        }
    }

    // The size edits draw only their flat frame.
    m_editWidth->SetBars(false, false);
    m_editHeight->SetBars(false, false);

    // Lists react to a changed selection, the edits to every text change; what
    // the data exchange sets while it fills them is not the user's.
    OnSelChange(m_cboLabelType, this, [this] { OnSelchangeLabelType(); });
    OnSelChange(m_cboFrameWidth, this, [this] { OnSelchangeFrameWidth(); });
    OnSelChange(m_cboLineCount, this, [this] { OnSelchangeLineCount(); });
    OnSelChange(m_cboLineStyle, this, [this] { OnSelchangeLineStyle(); });
    OnSelChange(m_cboDiscSize, this, [this] { OnSelchangeDiscSize(); });
    connect(m_chkRoundFrame, &QAbstractButton::clicked, this, [this] { OnRoundFrame(); });
    // The size fields take digits and a leading minus as they are typed; an
    // empty field, a lone minus or a size no label may have is a number still
    // being typed: never stored, and refused only when the field is left.
    for (CFlatEdit* edit : {m_editWidth, m_editHeight}) {
        edit->LineEdit()->setValidator(new CIntegerValidator(kMinTypedMm, kMaxTypedMm, edit->LineEdit()));
        // A disc's diameters: digits and one decimal as typed.
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]{0,4}(\\.[0-9]?)?$")),
                                        edit->LineEdit());
        edit->LineEdit()->installEventFilter(this);
    }
    connect(m_editHeight->LineEdit(), &QLineEdit::textChanged, this, [this] {
        if (ddx::InExchange())
            return;
        if (!m_bDiscFields && TypedSizeInRange(m_editHeight))
            OnChangeHeight();
    });
    connect(m_editWidth->LineEdit(), &QLineEdit::textChanged, this, [this] {
        if (ddx::InExchange())
            return;
        if (!m_bDiscFields && TypedSizeInRange(m_editWidth))
            OnChangeWidth();
    });
    // A diameter is stored when it is entered: on the way to a longer one a
    // typed prefix may be a size the user does not want (11 of 112).
    for (CFlatEdit* edit : {m_editWidth, m_editHeight}) {
        connect(edit->LineEdit(), &QLineEdit::returnPressed, this, [this, edit] {
            if (m_bDiscFields)
                OnChangeDiameter(edit);
        });
    }
    connect(m_btnFrameColor, &QAbstractButton::clicked, this, [this] { OnFrameColor(); });
}

bool CFramePropFrm::ExchangeSize(ddx::Exchange& dx, CFlatEdit* edit, int& mm)
{
    const int before = mm;
    dx.Int(edit->LineEdit(), mm);
    if (!dx.Ok())
        return false;
    if (dx.IsSaving() && !TenthsFit(mm)) {
        mm = before;
        ddx::ShowWarning(edit, QString::fromLatin1(ddx::kEnterInteger));
        edit->setFocus(Qt::OtherFocusReason);
        edit->LineEdit()->selectAll();
        return false;
    }
    return true;
}

bool CFramePropFrm::SizeAccepted(CFlatEdit* edit, int mm)
{
    if (SizeInRange(mm))
        return true;
    // Only the field the user is leaving: a size shown from a file is not
    // refused because another control changed.
    ddx::ShowWarning(
        edit, QStringLiteral("Please enter an integer between %1 and %2.").arg(kMinLabelSizeMm).arg(kMaxLabelSizeMm));
    edit->setFocus(Qt::OtherFocusReason);
    // Leaving the field clears its selection after this returns: select it
    // once the focus has settled.
    QMetaObject::invokeMethod(edit->LineEdit(), &QLineEdit::selectAll, Qt::QueuedConnection);
    return false;
}

bool CFramePropFrm::UpdateData(bool bSaveAndValidate)
{
    ddx::Exchange dx(bSaveAndValidate);
    m_failedField = Field::None;
    dx.ListIndex(m_cboFrameWidth, m_nFrameWidthIndex);
    dx.ListIndex(m_cboLineCount, m_nLineCountIndex);
    dx.ListIndex(m_cboLineStyle, m_nLineStyleIndex);
    if (m_bDiscFields) {
        // A disc's diameters are stored as they are typed, never read back here.
        if (!bSaveAndValidate) {
            const CLabelData& d = GetDocument()->Data();
            m_editWidth->LineEdit()->setText(DiameterText(d.m_nDiscDiameter));
            m_editHeight->LineEdit()->setText(DiameterText(d.m_nHoleDiameter));
        }
        return true;
    }
    // Height before width: a bad height leaves the width unread.
    if (!ExchangeSize(dx, m_editHeight, m_nHeightMm)) {
        m_failedField = Field::Height;
        return false;
    }
    if (!ExchangeSize(dx, m_editWidth, m_nWidthMm)) {
        m_failedField = Field::Width;
        return false;
    }
    return true;
}

void CFramePropFrm::ShowLabelType()
{
    const CLabelData& d = GetDocument()->Data();
    {
        const QSignalBlocker block(m_cboLabelType);
        m_cboLabelType->setCurrentIndex(IndexIn(d.m_nLabelType, m_cboLabelType->count()));
    }
    // With no valid type (a damaged file) the edits show the size the document has.
    m_nWidthMm = d.m_nLabelWidth / 10;
    m_nHeightMm = d.m_nLabelHeight / 10;
    LoadFrameMembers();
    const LabelType* type = FindLabelType(d.m_nLabelType);
    const bool disc = type && type->disc;
    ShowDiscFields(disc);
    UpdateData(false);
    const bool custom = type && type->freeSize;
    m_editWidth->setEnabled(custom || disc);
    m_editHeight->setEnabled(custom || disc);
    SyncFrameControls();
}

void CFramePropFrm::ShowDiscFields(bool disc)
{
    const CLabelData& d = GetDocument()->Data();
    {
        const QSignalBlocker block(m_cboDiscSize);
        m_cboDiscSize->setCurrentIndex(disc ? DiscPresetIndex(d.m_nDiscDiameter, d.m_nHoleDiameter) : -1);
    }
    m_cboDiscSize->setVisible(disc);
    if (disc == m_bDiscFields)
        return;
    m_bDiscFields = disc;
    m_lblWidth->setText(disc ? QStringLiteral("Outer (mm):") : QStringLiteral("Width (mm):"));
    m_lblHeight->setText(disc ? QStringLiteral("Hole (mm):") : QStringLiteral("Height (mm):"));
    for (CFlatEdit* edit : {m_editWidth, m_editHeight}) {
        QLineEdit* line = edit->LineEdit();
        if (disc)
            line->setValidator(line->findChild<QRegularExpressionValidator*>());
        else
            line->setValidator(line->findChild<CIntegerValidator*>());
    }
}

void CFramePropFrm::OnSelchangeDiscSize()
{
    const int index = m_cboDiscSize->currentIndex();
    if (index < 0 || index >= int(kDiscPresets.size()))
        return;
    {
        DocEdit edit(this);
        if (!edit)
            return;
        CLabelData& d = edit.Data();
        d.m_nDiscDiameter = kDiscPresets[std::size_t(index)].outer;
        d.m_nHoleDiameter = kDiscPresets[std::size_t(index)].hole;
        AppliedLabelSize(d, d.m_nLabelWidth, d.m_nLabelHeight);
    }
    ShowLabelType();
}

void CFramePropFrm::OnChangeDiameter(CFlatEdit* field)
{
    const bool outerField = field == m_editWidth;
    const CLabelData& now = GetDocument()->Data();
    std::int32_t outer = now.m_nDiscDiameter;
    std::int32_t hole = now.m_nHoleDiameter;
    std::int32_t typed = 0;
    const bool number = ParseDiameter(field->LineEdit()->text(), typed);
    (outerField ? outer : hole) = typed;
    if (number && ValidDiscSize(outer, hole)) {
        {
            DocEdit edit(this, DocEdit::Needs::LabelView,
                         outerField ? QStringLiteral("discDiameter") : QStringLiteral("holeDiameter"));
            if (!edit)
                return;
            CLabelData& d = edit.Data();
            d.m_nDiscDiameter = outer;
            d.m_nHoleDiameter = hole;
            AppliedLabelSize(d, d.m_nLabelWidth, d.m_nLabelHeight);
        }
        const QSignalBlocker block(m_cboDiscSize);
        m_cboDiscSize->setCurrentIndex(DiscPresetIndex(outer, hole));
        return;
    }
    // The range follows the other diameter: the ring is at least 10 mm wide.
    const std::int32_t lo = outerField ? std::max(kMinDiscDiameter, now.m_nHoleDiameter + kMinDiscRing) : 0;
    const std::int32_t hi = outerField ? kMaxDiscDiameter : now.m_nDiscDiameter - kMinDiscRing;
    ddx::ShowWarning(field, QStringLiteral("Please enter a number between %1 and %2 with at most one decimal.")
                                .arg(DiameterText(lo), DiameterText(hi)));
    field->setFocus(Qt::OtherFocusReason);
    QMetaObject::invokeMethod(field->LineEdit(), &QLineEdit::selectAll, Qt::QueuedConnection);
}

void CFramePropFrm::OnSelchangeLabelType()
{
    const int index = m_cboLabelType->currentIndex();
    {
        // The document applies the type's size and inner lines.
        DocEdit edit(this);
        if (!edit)
            return;
        if (index >= 0 && index < int(kLabelTypes.size()))
            edit.Data().m_nLabelType = kLabelTypes[std::size_t(index)].id;
    }
    ShowLabelType();
}

void CFramePropFrm::OnDocumentEdited(LabelFields which)
{
    // The frame settings can also change in the Frame properties dialog.
    if (which.Has(&CLabelData::m_nFrameWidth) || which.Has(&CLabelData::m_nLineCount) ||
        which.Has(&CLabelData::m_nLineStyle) || which.Has(&CLabelData::m_bRoundFrame) ||
        which.Has(&CLabelData::m_nLabelType) || which.Has(LabelFields::kOther))
        SyncFrameControls();
}

void CFramePropFrm::LoadFrameMembers()
{
    const CSleevixDoc* doc = GetDocument();
    m_nFrameWidthIndex = IndexIn(static_cast<long long>(doc->Data().m_nFrameWidth) - 1, kFrameWidths);
    m_nLineCountIndex = IndexIn(doc->Data().m_nLineCount, kLineCounts);
    m_nLineStyleIndex = IndexIn(doc->Data().m_nLineStyle, kLineStyles);
}

void CFramePropFrm::OnInitialUpdate()
{
    CSleevixDoc* doc = GetDocument();
    if (!doc)
        return;
    UpdateData(false);

    if (!m_bIconsSet) {
        m_btnFrameColor->SetIcons(PageIcon(IDI_PALETTE_HOT), PageIcon(IDI_PALETTE));
        m_bIconsSet = true;
    }

    // Opening applied the label type already: the page shows what the document has.
    ShowLabelType();
    SyncFrameControls();

    m_editWidth->SetBars(false, false);
    m_editHeight->SetBars(false, false);
}

void CFramePropFrm::SyncFrameControls()
{
    CSleevixDoc* doc = GetDocument();
    if (!doc)
        return;
    LoadFrameMembers();
    // Only the frame's controls: the size edits keep what the user typed.
    ddx::Exchange dx(false);
    dx.ListIndex(m_cboFrameWidth, m_nFrameWidthIndex);
    dx.ListIndex(m_cboLineCount, m_nLineCountIndex);
    dx.ListIndex(m_cboLineStyle, m_nLineStyleIndex);
    // There is no platform without rounded frames, but a document may still say so.
    // A disc has neither inner lines nor corners; their values are kept for
    // when the label is another type again.
    const bool disc = IsDiscLabel(doc->Data());
    m_cboLineCount->setEnabled(!disc);
    m_chkRoundFrame->setEnabled(!doc->Data().m_bWin9x && !disc);
    const QSignalBlocker block(m_chkRoundFrame);
    m_chkRoundFrame->setChecked(doc->Data().m_bRoundFrame != 0);
}

void CFramePropFrm::OnSelchangeFrameWidth()
{
    DocEdit edit(this);
    if (!edit)
        return;
    UpdateData(true);
    if (m_nFrameWidthIndex >= 0 && m_nFrameWidthIndex < kFrameWidths)
        edit.Data().m_nFrameWidth = m_nFrameWidthIndex + 1;
}

void CFramePropFrm::OnSelchangeLineCount()
{
    DocEdit edit(this);
    if (!edit)
        return;
    UpdateData(true);
    if (m_nLineCountIndex >= 0)
        edit.Data().m_nLineCount = m_nLineCountIndex;
}

void CFramePropFrm::OnSelchangeLineStyle()
{
    DocEdit edit(this, DocEdit::Needs::DocumentOnly);
    if (!edit)
        return;
    UpdateData(true);
    if (m_nLineStyleIndex >= 0 && m_nLineStyleIndex < kLineStyles)
        edit.Data().m_nLineStyle = m_nLineStyleIndex;
}

void CFramePropFrm::OnRoundFrame()
{
    if (GetDocument()->Data().m_bWin9x)
        return;
    DocEdit edit(this, DocEdit::Needs::DocumentOnly);
    if (!edit)
        return;
    // The box has just toggled itself: it now shows what the user wants.
    edit.Data().m_bRoundFrame = m_chkRoundFrame->isChecked() ? 1 : 0;
}

bool CFramePropFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_bCheckingSize &&
        (watched == m_editWidth->LineEdit() || watched == m_editHeight->LineEdit())) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        CFlatEdit* edit = watched == m_editWidth->LineEdit() ? m_editWidth : m_editHeight;
        // Only when the user moves on, not when a menu or another window opens.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && edit->isEnabled() &&
            m_bDiscFields) {
            m_bCheckingSize = true;
            OnChangeDiameter(edit);
            m_bCheckingSize = false;
        } else if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && edit->isEnabled() &&
                   !TypedSizeInRange(edit)) {
            m_bCheckingSize = true;
            if (edit == m_editWidth)
                OnChangeWidth();
            else
                OnChangeHeight();
            m_bCheckingSize = false;
        }
    }
    return CFormView::eventFilter(watched, event);
}

void CFramePropFrm::OnDocumentRestored()
{
    // Shows the restored values as they are.
    if (!GetDocument())
        return;
    ShowLabelType();
    SyncFrameControls();
}

void CFramePropFrm::OnChangeHeight()
{
    DocEdit edit(this, DocEdit::Needs::LabelView, QStringLiteral("labelHeight"));
    if (!edit)
        return;
    UpdateData(true);
    if (m_failedField != Field::Height && SizeAccepted(m_editHeight, m_nHeightMm))
        edit.Data().m_nLabelHeight = m_nHeightMm * 10;
}

void CFramePropFrm::OnChangeWidth()
{
    DocEdit edit(this, DocEdit::Needs::LabelView, QStringLiteral("labelWidth"));
    if (!edit)
        return;
    UpdateData(true);
    if (m_failedField == Field::None && SizeAccepted(m_editWidth, m_nWidthMm))
        edit.Data().m_nLabelWidth = m_nWidthMm * 10;
}

void CFramePropFrm::OnFrameColor()
{
    // The view's colour command picks, stores, marks modified and redraws.
    if (CSleevixView* view = LabelView())
        view->OnFrameColor();
}
