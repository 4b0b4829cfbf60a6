#include "pages/FramePropertiesDlg.h"

#include "controls/FlatComboBox.h"
#include "controls/FlatControls.h"
#include "forms/TemplateControl.h"
#include "pages/SelChange.h"
#include "platform/WinTypes.h"
#include "res/FramePropertiesTemplate.h"
#include "res/LabelPageTemplate.h"
#include "view/SleevixView.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
int ListEntry(long long value, int count)
{
    return value >= 0 && value < count ? int(value) : -1;
}
} // namespace

CFramePropertiesDlg::CFramePropertiesDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    const DlgWidgets w = BuildDialog(FramePropertiesTemplate(), this, DialogFont(), FlatControlFactory());
    m_cboFrameWidth = TemplateControl<CFlatComboBox>(w, IDC_FRAME_WIDTH);
    m_cboLineStyle = TemplateControl<CFlatComboBox>(w, IDC_LINE_STYLE);
    m_chkRoundFrame = TemplateControl<QAbstractButton>(w, IDC_ROUND_FRAME);
    m_cboLineCount = TemplateControl<CFlatComboBox>(w, IDC_LINE_COUNT);
    m_btnOk = TemplateControl<QPushButton>(w, IDOK);
    m_btnCancel = TemplateControl<QPushButton>(w, IDCANCEL);

    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    OnSelChange(m_cboFrameWidth, this, [this] { OnSelchangeFrameWidth(); });
    OnSelChange(m_cboLineCount, this, [this] { OnSelchangeLineCount(); });
    OnSelChange(m_cboLineStyle, this, [this] { OnSelchangeLineStyle(); });
    connect(m_chkRoundFrame, &QAbstractButton::clicked, this, [this] { OnRoundFrame(); });
}

void CFramePropertiesDlg::OnInitDialog()
{
    // A value outside a list selects nothing and goes back unchanged unless the
    // user picks an entry.
    const QSignalBlocker b1(m_cboFrameWidth), b2(m_cboLineCount), b3(m_cboLineStyle), b4(m_chkRoundFrame);
    m_cboFrameWidth->setCurrentIndex(ListEntry(static_cast<long long>(m_nFrameWidth) - 1, m_cboFrameWidth->count()));
    m_cboLineCount->setCurrentIndex(ListEntry(m_nLineCount, m_cboLineCount->count()));
    m_cboLineStyle->setCurrentIndex(ListEntry(m_nLineStyle, m_cboLineStyle->count()));
    m_chkRoundFrame->setChecked(m_bRoundFrame != 0);
    m_chkRoundFrame->setEnabled(m_bEnableRound != 0);
    m_btnOk->setFocus(Qt::OtherFocusReason);
}

int CFramePropertiesDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CFramePropertiesDlg::OnSelchangeFrameWidth()
{
    const int i = m_cboFrameWidth->currentIndex();
    if (i >= 0)
        m_nFrameWidth = i + 1;
}

void CFramePropertiesDlg::OnSelchangeLineCount()
{
    const int i = m_cboLineCount->currentIndex();
    if (i >= 0)
        m_nLineCount = i;
}

void CFramePropertiesDlg::OnSelchangeLineStyle()
{
    const int i = m_cboLineStyle->currentIndex();
    if (i >= 0 && i <= 3)
        m_nLineStyle = i;
}

void CFramePropertiesDlg::OnRoundFrame()
{
    m_bRoundFrame = m_chkRoundFrame->isChecked() ? 1 : 0;
}

bool RunFramePropertiesDialog(FrameProperties& values, bool enableRound, QWidget* parent)
{
    CFramePropertiesDlg dlg(parent);
    dlg.m_nLineCount = values.nLineCount;
    dlg.m_bRoundFrame = values.bRoundFrame;
    dlg.m_nLineStyle = values.nLineStyle;
    dlg.m_nFrameWidth = values.nFrameWidth;
    dlg.m_bEnableRound = enableRound ? 1 : 0;
    if (dlg.DoModal() == IDCANCEL)
        return false;
    values.nLineCount = dlg.m_nLineCount;
    values.bRoundFrame = dlg.m_bRoundFrame;
    values.nLineStyle = dlg.m_nLineStyle;
    values.nFrameWidth = dlg.m_nFrameWidth;
    return true;
}
