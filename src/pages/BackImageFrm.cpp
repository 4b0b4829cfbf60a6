#include "pages/BackImageFrm.h"

#include "controls/FlatControls.h"
#include "controls/HoverButton.h"
#include "doc/SleevixDoc.h"
#include "forms/DataExchange.h"
#include "forms/DialogUnits.h"
#include "forms/TemplateControl.h"
#include "pages/DocEdit.h"
#include "pages/FolderDialog.h"
#include "pages/StatusNotice.h"
#include "pages/ThumbnailWnd.h"
#include "platform/NativePath.h"
#include "res/FolderIcon.h"
#include "res/ImagePageTemplate.h"
#include "view/SleevixView.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStatusBar>
#include <algorithm>
#include <memory>

namespace {

// Index of the separator that ends a path's folder part: the last '/', or for a
// path without one (written on another system) the last backslash.
qsizetype LastSeparator(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? slash : path.lastIndexOf(QLatin1Char('\\'));
}

} // namespace

CBackImageFrm::CBackImageFrm(CSleevixDoc* doc, QWidget* parent) : CFormView(doc, parent)
{
    m_strFolder = QDir::rootPath();
    const DlgWidgets w = BuildDialog(ImagePageTemplate(), this, DialogFont(), FlatControlFactory({IDC_BROWSE_FOLDER}));
    m_btnBrowse = TemplateControl<CHoverButton>(w, IDC_BROWSE_FOLDER);
    m_btnOpenPicture = TemplateControl<QAbstractButton>(w, IDC_OPEN_PICTURE);
    m_btnOpenPicture->setToolTip(QStringLiteral("Open picture file"));
    m_stcThumbFrame = TemplateControl<QLabel>(w, IDC_THUMB_FRAME);
    m_btnCenter = TemplateControl<QAbstractButton>(w, IDC_IMAGE_CENTER);
    m_btnStretch = TemplateControl<QAbstractButton>(w, IDC_IMAGE_STRETCH);
    m_btnTile = TemplateControl<QAbstractButton>(w, IDC_IMAGE_TILE);
    m_btnNone = TemplateControl<QAbstractButton>(w, IDC_IMAGE_NONE);
    m_stcFileName = TemplateControl<QLabel>(w, IDC_IMAGE_FILENAME);

    // The frame as the template meant it: its dialog units at the template
    // font's metrics, which are larger than ours.
    for (const DlgItem& item : ImagePageTemplate().items) {
        if (item.id == IDC_THUMB_FRAME)
            m_sizeThumbMin = MapDialogRect(item.rect, DialogBaseUnits{}).size().expandedTo(m_stcThumbFrame->size());
    }
    const int margin = m_stcThumbFrame->x();
    // A page built on its own is fixed at the template's size; this one grows
    // with the page bar, and its thumbnail window with it.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMinimumSize(minimumSize().expandedTo(QSize(m_stcThumbFrame->x() + m_sizeThumbMin.width() + margin,
                                                  m_stcThumbFrame->y() + m_sizeThumbMin.height() + margin)));

    m_stcFileName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_stcFileName->setTextFormat(Qt::PlainText);
    m_stcFileName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(m_btnCenter, &QAbstractButton::clicked, this, [this] { OnImageCenter(); });
    connect(m_btnStretch, &QAbstractButton::clicked, this, [this] { OnImageStretch(); });
    connect(m_btnTile, &QAbstractButton::clicked, this, [this] { OnImageTile(); });
    connect(m_btnNone, &QAbstractButton::clicked, this, [this] { OnImageNone(); });
    connect(m_btnBrowse, &QAbstractButton::clicked, this, [this] { OnBrowseFolder(); });
    connect(m_btnOpenPicture, &QAbstractButton::clicked, this, [this] { OnOpenPicture(); });
}

void CBackImageFrm::PlaceThumbnails()
{
    if (!m_wndThumbnails)
        return;
    const QRect frame = m_stcThumbFrame->geometry();
    const int margin = frame.x();
    const QSize size(std::max(m_sizeThumbMin.width(), width() - frame.x() - margin),
                     std::max(m_sizeThumbMin.height(), height() - frame.y() - margin));
    m_wndThumbnails->setGeometry(QRect(frame.topLeft(), size));
}

void CBackImageFrm::resizeEvent(QResizeEvent* event)
{
    CFormView::resizeEvent(event);
    PlaceThumbnails();
}

QString CBackImageFrm::FolderOf(const QString& path)
{
    const qsizetype sep = LastSeparator(path);
    if (sep < 0)
        return QString();
    // A file right in the root keeps the root as its folder.
    if (sep == 0 && path.at(0) == QLatin1Char('/'))
        return QStringLiteral("/");
    return path.left(sep);
}

QString CBackImageFrm::FileNameOf(const QString& path)
{
    return path.mid(LastSeparator(path) + 1);
}

bool CBackImageFrm::UpdateData(bool bSaveAndValidate)
{
    if (!bSaveAndValidate)
        m_stcFileName->setText(m_strFileName);
    return true;
}

void CBackImageFrm::OnInitialUpdate()
{
    CSleevixDoc* doc = GetDocument();
    if (!doc)
        return;
    UpdateData(false);

    if (!m_wndThumbnails) {
        m_wndThumbnails = new CThumbnailWnd(this);
        m_wndThumbnails->setObjectName(QStringLiteral("dlg_%1").arg(IDC_THUMBNAILS));
        PlaceThumbnails();
        m_wndThumbnails->show();
        connect(m_wndThumbnails, &CThumbnailWnd::thumbnailSelected, this,
                [this](const QString& name) { OnThumbnailSelected(name); });
        // The folder at the largest size the button shows whole.
        const int side = std::clamp(m_btnBrowse->height() - 4, 8, 32);
        // One image pixel per logical pixel: the button measures its icon in
        // the pixmap's pixels, whatever the screen's scale.
        m_btnBrowse->SetIcons(QIcon(
            QPixmap::fromImage(FolderIconImage().scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
    }

    const QString path = doc->Data().m_picture.GetPath();
    m_strFolder = FolderOf(path);
    m_wndThumbnails->SetFolder(m_strFolder);
    m_wndThumbnails->UpdateScrollRange();
    m_strFileName = FileNameOf(path);
    // The picture in use is the selected cell.
    m_wndThumbnails->SelectName(m_strFileName);
    ShowImageMode(doc->Data().m_nImageMode);
    UpdateData(false);
}

void CBackImageFrm::OnDocumentRestored()
{
    CSleevixDoc* doc = GetDocument();
    if (!doc || !m_wndThumbnails) {
        OnInitialUpdate();
        return;
    }
    const QString path = doc->Data().m_picture.GetPath();
    const QString folder = FolderOf(path);
    if (!path.isEmpty() && folder != m_strFolder) {
        m_strFolder = folder;
        m_wndThumbnails->SetFolder(m_strFolder);
        m_wndThumbnails->UpdateScrollRange();
    }
    m_strFileName = FileNameOf(path);
    m_wndThumbnails->SelectName(m_strFileName);
    ShowImageMode(doc->Data().m_nImageMode);
    UpdateData(false);
}

// Sets the placement buttons from a mode; a mode outside 0..3 sets none.
void CBackImageFrm::ShowImageMode(int mode)
{
    ddx::Exchange dx(false);
    dx.Radio({m_btnCenter, m_btnStretch, m_btnTile, m_btnNone}, mode);
}

// Without a label view the choice is still kept; only the redraw is skipped.
void CBackImageFrm::SetImageMode(int mode)
{
    DocEdit edit(this, DocEdit::Needs::DocumentOnly);
    if (!edit)
        return;
    edit.Data().m_nImageMode = mode;
}

void CBackImageFrm::OnImageCenter()
{
    SetImageMode(0);
}
void CBackImageFrm::OnImageStretch()
{
    SetImageMode(1);
}
void CBackImageFrm::OnImageTile()
{
    SetImageMode(2);
}
void CBackImageFrm::OnImageNone()
{
    SetImageMode(3);
}

void CBackImageFrm::OnBrowseFolder()
{
    auto dlg = std::make_unique<CFolderDialog>(m_strFolder, QStringLiteral("Select folder with images"), nullptr);
    if (dlg->DoModal() == IDCANCEL)
        return;
    m_strFolder = dlg->GetFolderPath();
    if (m_wndThumbnails) {
        m_wndThumbnails->SetFolder(dlg->GetFolderPath());
        m_wndThumbnails->UpdateScrollRange();
    }
}

void CBackImageFrm::KeepSelectionOnPictureInUse()
{
    // The cell of the picture the label shows, without choosing it again.
    const QString inUse = GetDocument() ? GetDocument()->Data().m_picture.GetPath() : QString();
    for (int i = 0; i < m_wndThumbnails->GetItemCount(); ++i) {
        if (!inUse.isEmpty() && QDir::cleanPath(m_wndThumbnails->GetItemPath(i)) == QDir::cleanPath(inUse)) {
            const QSignalBlocker quiet(m_wndThumbnails);
            m_wndThumbnails->SelectItem(i);
            return;
        }
    }
}

QStringList CBackImageFrm::PictureFileFilters()
{
    return {QStringLiteral("Pictures (*.bmp *.jpg *.jpeg *.jpe *.png *.gif *.wmf)"), QStringLiteral("All files (*)")};
}

void CBackImageFrm::OnOpenPicture()
{
    // As with a thumbnail: a picture needs a label to go on.
    if (!GetDocument() || !LabelView())
        return;
    QFileDialog dlg(this, QStringLiteral("Open Picture File"), m_strFolder);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters(PictureFileFilters());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    QString error;
    // Chosen on purpose, so unlike a thumbnail it says why it was not taken.
    if (!SetPictureFile(dlg.selectedFiles().constFirst(), &error)) {
        if (!error.isEmpty())
            ddx::ShowWarning(this, error);
        return;
    }
    if (m_wndThumbnails)
        m_wndThumbnails->SelectName(m_strFileName);
}

void CBackImageFrm::OnThumbnailSelected(const QString& fileName)
{
    const QString name = fileName;
    if (!GetDocument() || !LabelView())
        return;
    const QString path = m_strFolder + QLatin1Char('/') + name;

    // Read the file first: a picture that can't be read leaves the label's
    // current picture as it was, rather than losing it.
    CPicture picture;
    if (!picture.Load(path)) {
        KeepSelectionOnPictureInUse();
        if (auto* frame = qobject_cast<QMainWindow*>(window())) {
            frame->statusBar()->showMessage(
                QStringLiteral("%1 can't be read as a picture; the label keeps its picture.").arg(name));
        }
        return;
    }
    TakePicture(std::move(picture), name);
}

bool CBackImageFrm::SetPictureFile(const QString& path, QString* error)
{
    if (!GetDocument() || !LabelView())
        return false;
    CPicture picture;
    if (!picture.Load(path)) {
        if (error) {
            *error = QStringLiteral("The picture \"%1\" could not be read: %2.")
                         .arg(DisplayPath(path), picture.GetLoadError().isEmpty() ? QStringLiteral("unknown format")
                                                                                  : picture.GetLoadError());
        }
        return false;
    }
    // The thumbnails show the picture's folder, as after opening a label with it.
    const QString folder = FolderOf(path);
    if (folder != m_strFolder) {
        m_strFolder = folder;
        if (m_wndThumbnails) {
            m_wndThumbnails->SetFolder(m_strFolder);
            m_wndThumbnails->UpdateScrollRange();
        }
    }
    TakePicture(std::move(picture), FileNameOf(path));
    return true;
}

void CBackImageFrm::TakePicture(CPicture picture, const QString& name)
{
    if (const CSleevixDoc* current = GetDocument(); current && LabelView()) {
        CLabelData next = current->Data();
        next.m_picture = picture;
        if (next.m_nImageMode == 3)
            next.m_nImageMode = 0;
        AnnounceIfNotUndoable(this, *current, next);
    }
    DocEdit edit(this);
    if (!edit)
        return;
    CLabelData& label = edit.Data();
    label.m_picture = std::move(picture);

    m_strFileName = name;
    UpdateData(false);
    // A picture chosen while none is shown is meant to be seen: centred.
    if (label.m_nImageMode == 3) {
        label.m_nImageMode = 0;
        ShowImageMode(0);
    }
}
