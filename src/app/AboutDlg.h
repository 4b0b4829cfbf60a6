#pragma once
// The About box: the program icon, the product text, the legal notice and two
// links, "Mail Us" and "Visit Us". The notice and the link targets are
// settings (group "About": "Notice", "MailAddress", "WebSite") with built-in
// defaults.
#include "forms/DialogTemplate.h"

#include <QDialog>
#include <QString>

class CHyperLink;
class QPlainTextEdit;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Runs the box modally; IDOK when closed with OK, IDCANCEL otherwise.
    int DoModal();

    static QString DefaultNotice();
    static QString DefaultMailAddress();
    static QString DefaultWebSite();

    CHyperLink* m_linkMail = nullptr;
    CHyperLink* m_linkWeb = nullptr;
    QString m_strNotice;
    QString m_strProduct;

protected:
    bool UpdateData(bool bSaveAndValidate);
    bool OnInitDialog();

private:
    DlgWidgets m_widgets;
    QString m_strMailAddress;
    QString m_strWebSite;
};
