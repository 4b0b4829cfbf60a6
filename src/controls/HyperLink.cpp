#include "controls/HyperLink.h"

#include "controls/LinkCommand.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

COLORREF CHyperLink::s_crLink = RGB(0, 0, 255);
COLORREF CHyperLink::s_crActive = RGB(0, 128, 128);
COLORREF CHyperLink::s_crVisited = RGB(128, 0, 128);
COLORREF CHyperLink::s_crHover = RGB(255, 0, 0);

namespace {
CHyperLink::ShellOpenHook& ShellHook()
{
    static CHyperLink::ShellOpenHook hook;
    return hook;
}
CHyperLink::MessageHook& MsgHook()
{
    static CHyperLink::MessageHook hook;
    return hook;
}
int& Launchers()
{
    static int running = 0;
    return running;
}

// What the desktop launcher's exit status says went wrong.
linkcmd::OpenResult LauncherFailure(int exitCode)
{
    switch (exitCode) {
    case 2:
        return linkcmd::OpenResult::FileNotFound; // the target does not exist
    case 3:
        return linkcmd::OpenResult::NoAssoc; // nothing to open it with
    default:
        return linkcmd::OpenResult::AssocIncomplete;
    }
}

// Is any program registered to open the link? The desktop's launcher answers
// "started" before it looks, so it is asked only when the answer is yes.
bool HasHandler(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty() || scheme == QLatin1String("file"))
        return true; // local files: the launcher goes by the file's own type
    if (linkcmd::FindHandler(QStringLiteral("x-scheme-handler/") + scheme))
        return true;
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           linkcmd::FindHandler(QStringLiteral("text/html"));
}

// Starts a launcher or a registered program and watches it: a failure found
// only when it exits beeps and is reported against `address`. `exitResult`
// reads its exit status.
bool StartWatched(const QString& address, const QString& program, const QStringList& args,
                  linkcmd::OpenResult (*exitResult)(int))
{
    // No parent: a launcher still running (it may wait for the browser) is left
    // running when the program exits, rather than killed with it.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(args);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, address, exitResult](int code, QProcess::ExitStatus status) {
                         --Launchers();
                         process->deleteLater();
                         if (status == QProcess::NormalExit && code == 0)
                             return;
                         QApplication::beep();
                         CHyperLink::ShowOpenError(
                             address, linkcmd::ErrorCode(exitResult(status == QProcess::NormalExit ? code : -1)));
                     });
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    ++Launchers();
    return true;
}

// A registered program says nothing through its exit status but that it failed.
linkcmd::OpenResult HandlerFailure(int)
{
    return linkcmd::OpenResult::AssocIncomplete;
}

// Opens the link through the desktop. With the freedesktop launcher its exit
// status is watched.
bool DesktopOpen(const QString& address, const QUrl& url)
{
    if (!url.isValid() || !HasHandler(url))
        return false;
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty())
        return QDesktopServices::openUrl(url);
    return StartWatched(address, launcher, {url.toString(QUrl::FullyEncoded)}, LauncherFailure);
}

// Every link on screen, so that new class-wide colours show at once.
QSet<CHyperLink*>& Links()
{
    static QSet<CHyperLink*> links;
    return links;
}
} // namespace

CHyperLink::CHyperLink(QWidget* parent) : QLabel(parent)
{
    Init();
}

CHyperLink::CHyperLink(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    Init();
}

void CHyperLink::Init()
{
    Links().insert(this);
    // Focus comes only from a click (LinkFocusOnClick), as for a static text.
    setFocusPolicy(Qt::NoFocus);
}

CHyperLink::~CHyperLink()
{
    Links().remove(this);
}

void CHyperLink::SetShellOpenHook(ShellOpenHook hook)
{
    ShellHook() = std::move(hook);
}

void CHyperLink::SetMessageHook(MessageHook hook)
{
    MsgHook() = std::move(hook);
}

void CHyperLink::PreSubclassWindow()
{
    if (m_strUrl.isEmpty())
        m_strUrl = text();
    if (text().isEmpty())
        setText(m_strUrl);
    QFont f = font();
    f.setUnderline(m_nLinkStyle & LinkUnderline);
    m_fontLink = f;
    setFont(m_fontLink);
    m_bAttached = true;
    FitToText();
    UpdateCursor();
    setToolTip(m_strUrl);
    setMouseTracking(true);
}

void CHyperLink::UpdateCursor()
{
    if (m_nLinkStyle & LinkNoHandCursor)
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
}

void CHyperLink::SetTextColours(COLORREF crLink, COLORREF crActive, COLORREF crVisited, COLORREF crHover)
{
    s_crLink = crLink;
    s_crActive = crActive;
    s_crVisited = crVisited;
    if (crHover == kSysHighlight)
        crHover = FromQColor(QApplication::palette().color(QPalette::Active, QPalette::Highlight));
    s_crHover = crHover;
    for (CHyperLink* link : Links())
        link->update();
}

COLORREF CHyperLink::TextColour(bool bHover, bool bActive, bool bVisited, unsigned style)
{
    if (bHover && (style & LinkHoverColour))
        return s_crHover;
    if (!(style & LinkNoActiveColour) && bActive)
        return s_crActive;
    if (bVisited)
        return s_crVisited;
    return s_crLink;
}

bool CHyperLink::ChangeStyle(unsigned dwRemove, unsigned dwAdd, bool bRedraw)
{
    if (dwRemove & dwAdd)
        return false;
    m_nLinkStyle = (m_nLinkStyle & ~dwRemove) | dwAdd;
    if (bRedraw && m_bAttached) {
        const unsigned changed = dwRemove | dwAdd;
        if (changed & LinkUnderline) {
            QFont f = font();
            f.setUnderline(m_nLinkStyle & LinkUnderline);
            m_fontLink = f;
            ApplyFont(m_fontLink);
        }
        if (dwAdd & LinkAutoSize)
            FitToText();
        if (dwRemove & LinkHoverColour)
            update();
        if (changed & LinkNoHandCursor)
            UpdateCursor();
    }
    return true;
}

void CHyperLink::ApplyFont(const QFont& font)
{
    // Held still while it changes size, without giving up the focus.
    setUpdatesEnabled(false);
    m_fontLink = font;
    setFont(m_fontLink);
    FitToText();
    setUpdatesEnabled(true);
    update();
}

void CHyperLink::FitToText()
{
    if (!(m_nLinkStyle & LinkAutoSize))
        return;
    QRect W = geometry();
    const QRect C = contentsRect();
    const int borderW = W.width() - C.width();
    const int borderH = W.height() - C.height();
    const QFontMetrics fm(m_fontLink);
    const int tw = fm.horizontalAdvance(text());
    const int th = fm.height();
    const Qt::Alignment align = alignment();

    // Edges as (left, top, right, bottom), right and bottom exclusive.
    int l = W.x(), t = W.y(), r = W.x() + W.width(), b = W.y() + W.height();
    if (align & Qt::AlignVCenter) {
        const int d = ((b - t) - th) / 2;
        t += d;
        b -= d;
    } else {
        b = t + th;
    }
    if (align & Qt::AlignHCenter) {
        const int d = ((r - l) - tw) / 2;
        l += d;
        r -= d;
    } else if (align & Qt::AlignRight) {
        l = r - tw;
    } else {
        r = l + tw;
    }
    setGeometry(l, t, (r - l) + borderW, (b - t) + borderH);
    update();
}

void CHyperLink::FollowLink()
{
    const linkcmd::OpenResult r = OpenUrl(m_strUrl);
    if (r != linkcmd::OpenResult::Ok) {
        QApplication::beep();
        ShowOpenError(m_strUrl, linkcmd::ErrorCode(r));
        return;
    }
    m_bVisited = true;
    update();
}

linkcmd::OpenResult CHyperLink::OpenUrl(const QString& target)
{
    const QUrl url = QUrl::fromUserInput(target);
    const bool opened = ShellHook() ? ShellHook()(url) : DesktopOpen(target, url);
    if (opened)
        return linkcmd::OpenResult::Ok;
    // The desktop could not: the program registered for web pages, if any.
    const auto handler = linkcmd::FindHandler(QStringLiteral("text/html"));
    if (!handler)
        return linkcmd::OpenResult::NoAssoc;
    QString program;
    QStringList args;
    const linkcmd::OpenResult r = linkcmd::PrepareHandler(*handler, target, program, args);
    if (r != linkcmd::OpenResult::Ok)
        return r;
    return StartWatched(target, program, args, HandlerFailure) ? linkcmd::OpenResult::Ok
                                                               : linkcmd::OpenResult::AccessDenied;
}

int CHyperLink::RunningLaunchers()
{
    return Launchers();
}

void CHyperLink::ShowOpenError(const QString& address, int code)
{
    const QString text =
        QStringLiteral("Can't open link:\n\n") + address + QStringLiteral("\n\n") + linkcmd::ErrorText(code);
    if (MsgHook()) {
        MsgHook()(text);
        return;
    }
    QMessageBox::warning(QApplication::activeWindow(), QGuiApplication::applicationDisplayName(), text,
                         QMessageBox::Ok);
}

void CHyperLink::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(isEnabled() ? ToQColor(CurrentColour()) : palette().color(QPalette::Disabled, QPalette::WindowText));
    int flags = int(alignment()) | Qt::TextShowMnemonic;
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    p.drawText(contentsRect(), flags, text());
}

void CHyperLink::SetHover(bool bHover)
{
    if (bool(m_bHover) == bHover)
        return;
    m_bHover = bHover;
    update();
}

void CHyperLink::enterEvent(QEnterEvent* e)
{
    QLabel::enterEvent(e);
    SetHover(true);
}

void CHyperLink::leaveEvent(QEvent* e)
{
    QLabel::leaveEvent(e);
    SetHover(false);
}

void CHyperLink::mouseMoveEvent(QMouseEvent* e)
{
    // Losing the focus clears the hover while the mouse may still be here.
    SetHover(rect().contains(e->position().toPoint()));
}

void CHyperLink::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (m_nLinkStyle & LinkFocusOnClick)
        setFocus(Qt::MouseFocusReason);
    if (m_nLinkStyle & LinkOpenOnPress)
        FollowLink();
    m_bActive = true;
    update();
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Released off the link cancels, as the link let the mouse go when it left.
    if (m_bActive && !(m_nLinkStyle & LinkOpenOnPress) && rect().contains(e->position().toPoint()))
        FollowLink();
}

void CHyperLink::focusInEvent(QFocusEvent* e)
{
    QLabel::focusInEvent(e);
    m_bActive = true;
    update();
}

void CHyperLink::focusOutEvent(QFocusEvent* e)
{
    QLabel::focusOutEvent(e);
    m_bHover = false;
    m_bActive = false;
    update();
}

void CHyperLink::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        FollowLink();
        return;
    }
    QLabel::keyPressEvent(e);
}
