#pragma once
// "Frame Properties": a small modal dialog on copies of the four frame settings
// (frame width, inner lines, line style, rounded frame). The caller copies the
// values in before DoModal and out after anything but IDCANCEL.
#include <QDialog>

#include <cstdint>

class CFlatComboBox;
class QAbstractButton;
class QPushButton;
struct FrameProperties;

class CFramePropertiesDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFramePropertiesDlg(QWidget* parent = nullptr);

    // Shows the members in the controls and runs the dialog: IDOK or IDCANCEL.
    int DoModal();
    // Selects the entries for the members, sets and enables the rounded-frame box,
    // and puts the focus on OK.
    void OnInitDialog();

    void OnSelchangeFrameWidth();
    void OnSelchangeLineCount();
    void OnSelchangeLineStyle();
    void OnRoundFrame();

    std::int32_t m_bEnableRound = 1;
    std::int32_t m_nLineStyle = 0;
    std::int32_t m_nFrameWidth = 1; // list entry i <-> i + 1
    std::int32_t m_nLineCount = 3;
    std::int32_t m_bRoundFrame = 1;
    CFlatComboBox* m_cboFrameWidth = nullptr;
    CFlatComboBox* m_cboLineStyle = nullptr;
    QAbstractButton* m_chkRoundFrame = nullptr;
    CFlatComboBox* m_cboLineCount = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

// Runs the dialog on values (copied in, and copied back unless cancelled).
// Returns false on Cancel. The main frame offers it to the label view.
bool RunFramePropertiesDialog(FrameProperties& values, bool enableRound, QWidget* parent);
