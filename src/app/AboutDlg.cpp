#include "app/AboutDlg.h"

#include "controls/HyperLink.h"
#include "forms/DataExchange.h"
#include "forms/DialogBuilder.h"
#include "forms/TemplateControl.h"
#include "platform/WinTypes.h"
#include "res/AboutTemplate.h"
#include "res/Artwork.h"
#include "res/Commands.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>

QString CAboutDlg::DefaultNotice()
{
    return QStringLiteral("Warning: this program is protected by copyright law and international treaties. Copying or "
                          "distributing it, or any part of it, without the written permission of Brantel Group is "
                          "prohibited and will be prosecuted to the full extent of the law.");
}

QString CAboutDlg::DefaultMailAddress()
{
    return QStringLiteral("support@brantelgroup.com");
}

QString CAboutDlg::DefaultWebSite()
{
    return QStringLiteral("http://www.brantelgroup.com/");
}

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    m_strProduct = QStringLiteral("Sleevix\r\nBy Brantel Group\r\n\r\nVersion 0.8 beta");

    QSettings settings{QString::fromLatin1(shelltext::kSettingsOrganization),
                       QString::fromLatin1(shelltext::kSettingsApplication)};
    settings.beginGroup(QStringLiteral("About"));
    m_strNotice = settings.value(QStringLiteral("Notice"), DefaultNotice()).toString();
    m_strMailAddress = settings.value(QStringLiteral("MailAddress"), DefaultMailAddress()).toString().trimmed();
    m_strWebSite = settings.value(QStringLiteral("WebSite"), DefaultWebSite()).toString().trimmed();
    settings.endGroup();

    QLabel* icon = nullptr;
    m_widgets = BuildDialog(AboutTemplate(), this, DialogFont(), [&](const DlgItem& item, QWidget* owner) -> QWidget* {
        if (item.kind == DlgKind::Icon)
            return icon = new QLabel(owner);
        if (item.id == IDC_ABOUT_MAIL)
            return m_linkMail = new CHyperLink(owner);
        if (item.id == IDC_ABOUT_WEB)
            return m_linkWeb = new CHyperLink(owner);
        return nullptr;
    });
    connect(TemplateControl<QPushButton>(m_widgets, IDOK), &QPushButton::clicked, this, &QDialog::accept);
    if (icon) {
        // The program icon at its own size, as an icon control shows it.
        QIcon programIcon = ProgramIcon();
        if (programIcon.isNull())
            programIcon = QApplication::windowIcon();
        icon->setPixmap(programIcon.pixmap(32, 32));
        icon->resize(32, 32);
    }
    OnInitDialog();
}

bool CAboutDlg::UpdateData(bool bSaveAndValidate)
{
    ddx::Exchange dx(bSaveAndValidate);
    dx.Text(TemplateControl<QPlainTextEdit>(m_widgets, IDC_ABOUT_NOTICE), m_strNotice);
    dx.Text(TemplateControl<QPlainTextEdit>(m_widgets, IDC_ABOUT_PRODUCT), m_strProduct);
    return dx.Ok();
}

bool CAboutDlg::OnInitDialog()
{
    UpdateData(false);

    // The colours are shared by every link: after the second call both links
    // are blue, red while pressed or focused, blue once followed and yellow
    // under the mouse.
    if (m_linkMail) {
        QString mail = m_strMailAddress;
        if (!mail.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
            mail.prepend(QLatin1String("mailto:"));
        m_linkMail->m_strUrl = mail;
        m_linkMail->PreSubclassWindow();
        CHyperLink::SetTextColours(RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0));
        m_linkMail->ChangeStyle(0, CHyperLink::LinkHoverColour, true);
    }
    if (m_linkWeb) {
        m_linkWeb->m_strUrl = m_strWebSite;
        m_linkWeb->PreSubclassWindow();
        CHyperLink::SetTextColours(RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 255, 0));
        m_linkWeb->ChangeStyle(0, CHyperLink::LinkHoverColour, true);
    }
    return true;
}

int CAboutDlg::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
