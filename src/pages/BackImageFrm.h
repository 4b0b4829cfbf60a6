#pragma once
// The "Image" page: how the background picture is placed (centred, stretched,
// tiled or not shown), the folder whose pictures are browsed as thumbnails,
// and the picture chosen by clicking one of them.
#include "pictures/Picture.h"
#include "view/FormView.h"

#include <QString>
#include <QStringList>

class CHoverButton;
class CSleevixView;
class CThumbnailWnd;
class QAbstractButton;
class QLabel;

class CBackImageFrm : public CFormView {
    Q_OBJECT
public:
    explicit CBackImageFrm(CSleevixDoc* doc, QWidget* parent = nullptr);

    // Points the thumbnails at the folder of the document's picture and shows its
    // file name and placement (after New and Open).
    void OnInitialUpdate() override;
    // Members -> controls (false); the page reads nothing back.
    bool UpdateData(bool bSaveAndValidate = true);

    void OnImageCenter();
    void OnImageStretch();
    void OnImageTile();
    void OnImageNone();
    void OnBrowseFolder();
    // A file dialog for one picture file, filtered to the formats the program reads.
    void OnOpenPicture();
    void OnThumbnailSelected(const QString& fileName);
    // The name filters of the picture file dialog.
    static QStringList PictureFileFilters();
    // Makes the picture file at path the label's picture, as clicking its
    // thumbnail does (a label showing no picture then shows it centred). False,
    // with *error saying why and the label unchanged, when it cannot be read.
    bool SetPictureFile(const QString& path, QString* error);
    // After a click on a picture that can't be read.
    void KeepSelectionOnPictureInUse();

    // The folder part and the file name part of a picture path. A path saved on
    // another system may use backslashes; it still splits at its last one.
    static QString FolderOf(const QString& path);
    static QString FileNameOf(const QString& path);

    CHoverButton* m_btnBrowse = nullptr;
    QAbstractButton* m_btnOpenPicture = nullptr;
    QLabel* m_stcThumbFrame = nullptr;
    QString m_strFileName;
    QString m_strFolder;
    CThumbnailWnd* m_wndThumbnails = nullptr; // created at the first initial update

    QAbstractButton* m_btnCenter = nullptr;
    QAbstractButton* m_btnStretch = nullptr;
    QAbstractButton* m_btnTile = nullptr;
    QAbstractButton* m_btnNone = nullptr;
    QLabel* m_stcFileName = nullptr;

protected:
    // Shows the restored picture and placement; the thumbnails move only when
    // the picture's folder changed.
    void OnDocumentRestored() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The thumbnail window fills the page below its top edge, never smaller
    // than the template's frame at the template font's size.
    void PlaceThumbnails();
    QSize m_sizeThumbMin;

    void SetImageMode(int mode);
    void ShowImageMode(int mode);
    void TakePicture(CPicture picture, const QString& name);
};
