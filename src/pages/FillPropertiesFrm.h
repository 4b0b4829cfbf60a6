#pragma once
// The "Fill" page: solid or hatched fill, the hatch pattern, and the fill and
// inner colours.
#include "view/FormView.h"

class CFlatComboBox;
class CHoverButton;
class CSleevixView;

class CFillPropertiesFrm : public CFormView {
    Q_OBJECT
public:
    explicit CFillPropertiesFrm(CSleevixDoc* doc, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    bool UpdateData(bool bSaveAndValidate = true);

    void OnSelchangeFillStyle();
    void OnSelchangeHatch();
    void OnFillColor();
    void OnInnerColor();

    CFlatComboBox* m_cboFillStyle = nullptr;
    CFlatComboBox* m_cboHatch = nullptr;
    int m_nFillStyleIndex = 0; // 0 solid, 1 hatched
    int m_nHatchIndex = 0;
    CHoverButton* m_btnFillColor = nullptr;
    CHoverButton* m_btnInnerColor = nullptr;

private:
};
