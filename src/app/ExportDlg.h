#pragma once
// File > Export...: where to write the label, as what (PDF, SVG or PNG) and, for
// PNG, at which resolution. OK writes the file through the exporter the window
// gives; when that fails the reason is shown and the dialog stays open with
// everything the user chose.
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class CExportDlg : public QDialog {
    Q_OBJECT
public:
    enum Format { Pdf, Svg, Png };
    // Writes the label to path at dpi; false with *error on failure.
    using Exporter = std::function<bool(const QString& path, int dpi, QString* error)>;
    // The PNG size in pixels at dpi (empty, with *error, when it cannot be made).
    using PngSizer = std::function<QSize(int dpi, QString* error)>;

    static constexpr int kDefaultDpi = 300;
    static constexpr int kMinDpi = 30;
    static constexpr int kMaxDpi = 2400;

    CExportDlg(const QString& suggestedPath, Exporter exporter, PngSizer sizer, QWidget* parent = nullptr);

    QString FilePath() const;
    Format GetFormat() const;
    int Dpi() const;

    QLineEdit* PathEdit() const { return m_editPath; }
    QComboBox* FormatCombo() const { return m_cboFormat; }
    QSpinBox* DpiSpin() const { return m_spinDpi; }
    QLabel* PixelSizeLabel() const { return m_lblPixels; }

    // The format a file name's extension names, or -1.
    static int FormatOfPath(const QString& path);
    static QString Extension(Format format);

public slots:
    void accept() override;

private:
    void OnFormatChosen(int index);
    void OnPathEdited(const QString& text);
    void OnBrowse();
    void UpdateResolution();

    Exporter m_exporter;
    PngSizer m_sizer;
    QLineEdit* m_editPath = nullptr;
    QComboBox* m_cboFormat = nullptr;
    QSpinBox* m_spinDpi = nullptr;
    QLabel* m_lblPixels = nullptr;
};
