#include "pages/FillPropertiesFrm.h"

#include "controls/FlatComboBox.h"
#include "controls/FlatControls.h"
#include "controls/HoverButton.h"
#include "doc/SleevixDoc.h"
#include "forms/DataExchange.h"
#include "forms/TemplateControl.h"
#include "pages/DocEdit.h"
#include "pages/SelChange.h"
#include "res/FillPageTemplate.h"
#include "res/PageIcons.h"
#include "view/SleevixView.h"

namespace {
constexpr int kHatchStyles = 6;
}

CFillPropertiesFrm::CFillPropertiesFrm(CSleevixDoc* doc, QWidget* parent) : CFormView(doc, parent)
{
    const DlgWidgets w =
        BuildDialog(FillPageTemplate(), this, DialogFont(), FlatControlFactory({IDC_FILL_COLOR, IDC_INNER_COLOR}));
    m_cboFillStyle = TemplateControl<CFlatComboBox>(w, IDC_FILL_STYLE);
    m_cboHatch = TemplateControl<CFlatComboBox>(w, IDC_HATCH_STYLE);
    m_btnFillColor = TemplateControl<CHoverButton>(w, IDC_FILL_COLOR);
    m_btnInnerColor = TemplateControl<CHoverButton>(w, IDC_INNER_COLOR);

    OnSelChange(m_cboFillStyle, this, [this] { OnSelchangeFillStyle(); });
    OnSelChange(m_cboHatch, this, [this] { OnSelchangeHatch(); });
    connect(m_btnFillColor, &QAbstractButton::clicked, this, [this] { OnFillColor(); });
    connect(m_btnInnerColor, &QAbstractButton::clicked, this, [this] { OnInnerColor(); });
}

bool CFillPropertiesFrm::UpdateData(bool bSaveAndValidate)
{
    ddx::Exchange dx(bSaveAndValidate);
    dx.ListIndex(m_cboFillStyle, m_nFillStyleIndex);
    dx.ListIndex(m_cboHatch, m_nHatchIndex);
    return dx.Ok();
}

void CFillPropertiesFrm::OnInitialUpdate()
{
    const CSleevixDoc* doc = GetDocument();
    if (!doc)
        return;
    UpdateData(false);
    m_nFillStyleIndex = doc->Data().m_bSolidFill ? 0 : 1;
    // A pattern outside the list (a damaged file) selects nothing.
    m_nHatchIndex =
        doc->Data().m_nHatchStyle >= 0 && doc->Data().m_nHatchStyle < kHatchStyles ? doc->Data().m_nHatchStyle : -1;
    m_cboHatch->setEnabled(m_nFillStyleIndex != 0);
    UpdateData(false);
    m_btnInnerColor->SetIcons(PageIcon(IDI_INNER_COLOR));
    m_btnFillColor->SetIcons(PageIcon(IDI_FILL_COLOR));
}

// Without a label view the choice is still kept in the document; only the
// redraw is skipped.
void CFillPropertiesFrm::OnSelchangeFillStyle()
{
    DocEdit edit(this, DocEdit::Needs::DocumentOnly);
    if (!edit)
        return;
    UpdateData(true);
    m_cboHatch->setEnabled(m_nFillStyleIndex != 0);
    if (m_nFillStyleIndex >= 0)
        edit.Data().m_bSolidFill = m_nFillStyleIndex == 0 ? 1 : 0;
}

void CFillPropertiesFrm::OnSelchangeHatch()
{
    DocEdit edit(this, DocEdit::Needs::DocumentOnly);
    if (!edit)
        return;
    UpdateData(true);
    if (m_nHatchIndex >= 0 && m_nHatchIndex < kHatchStyles)
        edit.Data().m_nHatchStyle = m_nHatchIndex;
}

void CFillPropertiesFrm::OnFillColor()
{
    // The view's colour command picks, stores, marks modified and announces.
    if (CSleevixView* view = LabelView())
        view->OnFillColor();
}

void CFillPropertiesFrm::OnInnerColor()
{
    if (CSleevixView* view = LabelView())
        view->OnInnerColor();
}
