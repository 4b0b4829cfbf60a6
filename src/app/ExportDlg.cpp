#include "app/ExportDlg.h"

#include "app/ShellDialogs.h"
#include "platform/NativePath.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

struct FormatDef {
    const char* name;
    const char* extension;
};
constexpr FormatDef kFormats[] = {
    {"PDF document (*.pdf)", "pdf"},
    {"SVG drawing (*.svg)", "svg"},
    {"PNG picture (*.png)", "png"},
};

} // namespace

CExportDlg::CExportDlg(const QString& suggestedPath, Exporter exporter, PngSizer sizer, QWidget* parent)
    : QDialog(parent), m_exporter(std::move(exporter)), m_sizer(std::move(sizer))
{
    setWindowTitle(QStringLiteral("Export"));
    setObjectName(QStringLiteral("exportDialog"));

    m_editPath = new QLineEdit(this);
    m_editPath->setObjectName(QStringLiteral("exportPath"));
    m_editPath->setMinimumWidth(320);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setObjectName(QStringLiteral("exportBrowse"));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_editPath, 1);
    pathRow->addWidget(browse);

    m_cboFormat = new QComboBox(this);
    m_cboFormat->setObjectName(QStringLiteral("exportFormat"));
    for (const FormatDef& f : kFormats)
        m_cboFormat->addItem(QString::fromLatin1(f.name));

    m_spinDpi = new QSpinBox(this);
    m_spinDpi->setObjectName(QStringLiteral("exportDpi"));
    m_spinDpi->setRange(kMinDpi, kMaxDpi);
    m_spinDpi->setValue(kDefaultDpi);
    m_spinDpi->setSuffix(QStringLiteral(" dpi"));
    m_spinDpi->setSingleStep(50);
    m_lblPixels = new QLabel(this);
    m_lblPixels->setObjectName(QStringLiteral("exportPixels"));
    auto* dpiRow = new QHBoxLayout;
    dpiRow->addWidget(m_spinDpi);
    dpiRow->addWidget(m_lblPixels, 1);

    // Labels with their fields as buddies, so that Alt + the letter goes there.
    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setBuddy(buddy);
        return l;
    };
    auto* form = new QFormLayout;
    form->addRow(label("&File:", m_editPath), pathRow);
    form->addRow(label("F&ormat:", m_cboFormat), m_cboFormat);
    form->addRow(label("&Resolution:", m_spinDpi), dpiRow);

    auto* note = new QLabel(QStringLiteral("The label is written at its true size, as it prints."), this);
    note->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Export"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CExportDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CExportDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);

    const int format = FormatOfPath(suggestedPath);
    m_editPath->setText(suggestedPath);
    m_cboFormat->setCurrentIndex(format < 0 ? Pdf : format);
    if (format < 0 && !suggestedPath.isEmpty())
        OnFormatChosen(Pdf);

    connect(m_cboFormat, &QComboBox::activated, this, &CExportDlg::OnFormatChosen);
    connect(m_editPath, &QLineEdit::textEdited, this, &CExportDlg::OnPathEdited);
    connect(m_spinDpi, &QSpinBox::valueChanged, this, &CExportDlg::UpdateResolution);
    connect(browse, &QPushButton::clicked, this, &CExportDlg::OnBrowse);
    UpdateResolution();
}

QString CExportDlg::Extension(Format format)
{
    return QString::fromLatin1(kFormats[format].extension);
}

int CExportDlg::FormatOfPath(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    for (int i = 0; i < int(std::size(kFormats)); ++i) {
        if (suffix.compare(QLatin1String(kFormats[i].extension), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString CExportDlg::FilePath() const
{
    return m_editPath->text().trimmed();
}

CExportDlg::Format CExportDlg::GetFormat() const
{
    return Format(qBound(0, m_cboFormat->currentIndex(), int(Png)));
}

int CExportDlg::Dpi() const
{
    return m_spinDpi->value();
}

void CExportDlg::OnFormatChosen(int index)
{
    // The file name follows the format: its extension is replaced or added.
    const QString path = FilePath();
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        QString base = path;
        if (FormatOfPath(path) >= 0)
            base.chop(info.suffix().size() + 1);
        m_editPath->setText(base + QLatin1Char('.') + Extension(Format(index)));
    }
    UpdateResolution();
}

void CExportDlg::OnPathEdited(const QString& text)
{
    // ... and the format follows an extension typed by hand.
    const int format = FormatOfPath(text.trimmed());
    if (format >= 0)
        m_cboFormat->setCurrentIndex(format);
    UpdateResolution();
}

void CExportDlg::UpdateResolution()
{
    const bool png = GetFormat() == Png;
    m_spinDpi->setEnabled(png);
    if (!png) {
        m_lblPixels->setText(QStringLiteral("vector, page = label size"));
        return;
    }
    QString error;
    const QSize size = m_sizer ? m_sizer(Dpi(), &error) : QSize();
    m_lblPixels->setText(size.isEmpty() ? error
                                        : QStringLiteral("%1 x %2 pixels").arg(size.width()).arg(size.height()));
}

void CExportDlg::OnBrowse()
{
    const Format format = GetFormat();
    QFileDialog dialog(this, QStringLiteral("Export"), FilePath(), QString::fromLatin1(kFormats[format].name));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(Extension(format));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_editPath->setText(dialog.selectedFiles().constFirst());
    OnPathEdited(m_editPath->text());
}

void CExportDlg::accept()
{
    QString path = FilePath();
    if (path.isEmpty()) {
        shell::MessageBox(this, QStringLiteral("Please enter a file name."), shell::MsgKind::Warning);
        m_editPath->setFocus();
        return;
    }
    if (FormatOfPath(path) != GetFormat())
        path += QLatin1Char('.') + Extension(GetFormat());
    path = QFileInfo(path).absoluteFilePath();
    m_editPath->setText(path);

    const QFileInfo info(path);
    if (info.isDir()) {
        shell::MessageBox(this, QStringLiteral("\"%1\" is a folder.").arg(DisplayPath(path)), shell::MsgKind::Warning);
        return;
    }
    if (info.exists()) {
        const QString ask = QStringLiteral("\"%1\" already exists.\nDo you want to replace it?").arg(DisplayPath(path));
        if (shell::MessageBox(this, ask, shell::MsgKind::Question) != shell::Answer::Ok)
            return;
    }
    QString error;
    if (!m_exporter || !m_exporter(path, GetFormat() == Png ? Dpi() : kDefaultDpi, &error)) {
        // Nothing chosen is lost: the dialog stays as it was, to try elsewhere.
        shell::MessageBox(this, error.isEmpty() ? QStringLiteral("The label could not be exported.") : error,
                          shell::MsgKind::Error);
        return;
    }
    QDialog::accept();
}
