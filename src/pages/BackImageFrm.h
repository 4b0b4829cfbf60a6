#pragma once
// The "Image" page: how the background picture is placed (centred, stretched,
// tiled or not shown), the folder whose pictures are browsed as thumbnails,
// and the picture chosen by clicking one of them.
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
    // Makes the picture at path the label's picture (as a chosen thumbnail does);
    // false, with the document untouched, when it can't be read.
    bool TakePicture(const QString& path, QString* error = nullptr);

    // The name filters of the picture file dialog.
    static QStringList PictureFileFilters();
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

private:
    void SetImageMode(int mode);
    void ShowImageMode(int mode);
};
