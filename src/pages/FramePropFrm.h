#pragma once
// The "Label" page: label type and size, frame width, inner lines, line style,
// rounded frame and the frame colour.
#include "view/FormView.h"

class CFlatComboBox;
class CFlatEdit;
class CHoverButton;
class CSleevixView;
class QAbstractButton;
class QLabel;
namespace ddx {
class Exchange;
}

class CFramePropFrm : public CFormView {
    Q_OBJECT
public:
    explicit CFramePropFrm(CSleevixDoc* doc, QWidget* parent = nullptr);

    // Reloads every control from the document and gives the document the size
    // of its label type (after New and Open).
    void OnInitialUpdate() override;
    // Controls -> members (true) or members -> controls (false). Saving stops at
    // the first size that is not a whole number of millimetres whose tenths fit
    // in 32 bits; the user is told and that size keeps its last valid value.
    bool UpdateData(bool bSaveAndValidate = true);
    // Shows the document's frame width, lines, line style and rounded frame again
    // after another editor (the Frame Properties dialog) changed them.
    void SyncFrameControls();

    void OnSelchangeLabelType();
    void OnSelchangeFrameWidth();
    void OnSelchangeLineCount();
    void OnSelchangeLineStyle();
    void OnRoundFrame();
    void OnChangeHeight();
    void OnChangeWidth();
    void OnFrameColor();
    void OnSelchangeDiscSize();

    CFlatComboBox* m_cboLineStyle = nullptr;
    CFlatComboBox* m_cboFrameWidth = nullptr;
    CFlatComboBox* m_cboLineCount = nullptr;
    CFlatEdit* m_editWidth = nullptr;
    CFlatEdit* m_editHeight = nullptr;
    CFlatComboBox* m_cboLabelType = nullptr;
    QAbstractButton* m_chkRoundFrame = nullptr;
    int m_nFrameWidthIndex = -1;
    int m_nLineCountIndex = -1;
    int m_nLineStyleIndex = -1;
    int m_nHeightMm = 0;
    int m_nWidthMm = 0;
    CHoverButton* m_btnFrameColor = nullptr;
    // For a disc the size edits take the outer and hole diameters in
    // millimetres with one decimal, and the list offers the common sizes.
    CFlatComboBox* m_cboDiscSize = nullptr;
    QLabel* m_lblWidth = nullptr;
    QLabel* m_lblHeight = nullptr;

protected:
    void OnDocumentRestored() override;
    // A size field left while it holds no number, or a size no label may
    // have, says so.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Field { None, Height, Width };
    void OnDocumentEdited(LabelFields which) override;
    // The label type and size the document has, in the list and the size edits.
    void ShowLabelType();
    void LoadFrameMembers();
    bool ExchangeSize(ddx::Exchange& dx, CFlatEdit* edit, int& mm);
    // A size read from the edit is one a label may have; else says so, with the
    // range, and gives the edit the focus.
    bool SizeAccepted(CFlatEdit* edit, int mm);
    // The size edits as diameters (a disc) or as width and height.
    void ShowDiscFields(bool disc);
    // Stores the entered diameter when the pair is one a disc may have; else
    // says so, with the range, and nothing is stored.
    void OnChangeDiameter(CFlatEdit* edit);

    // The size field at which the last read-back stopped, or None.
    Field m_failedField = Field::None;
    bool m_bCheckingSize = false;
    bool m_bIconsSet = false;
    bool m_bDiscFields = false;
};
