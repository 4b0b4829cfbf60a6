#pragma once
// A static text that is a link: drawn in the link colour, optionally
// underlined, in other colours while the mouse is over it, while it is pressed
// or focused and after it has been followed; a pointing-hand cursor and a
// tooltip with the target; opens the target on a click or on Space.
//
// Use: create it (a dialog template's factory can), set m_strUrl, call
// PreSubclassWindow once the label has its text, font and place, then set the
// colours and the style.
#include "controls/LinkCommand.h"
#include "platform/WinTypes.h"

#include <QFont>
#include <QLabel>
#include <QUrl>
#include <functional>

class CHyperLink : public QLabel {
    Q_OBJECT
public:
    // Style bits (m_nLinkStyle).
    enum : unsigned {
        LinkUnderline = 0x01,      // the font is underlined
        LinkHoverColour = 0x02,    // the hover colour shows while the mouse is over the link
        LinkAutoSize = 0x04,       // the control is sized to its text
        LinkOpenOnPress = 0x08,    // follow on button-down instead of button-up
        LinkFocusOnClick = 0x10,   // a press takes the keyboard focus
        LinkNoHandCursor = 0x20,   // keep the ordinary cursor
        LinkNoActiveColour = 0x40, // never use the active colour
    };
    static constexpr unsigned kDefaultStyle = LinkUnderline | LinkAutoSize | LinkFocusOnClick;
    // A hover colour that stands for the palette's highlight colour.
    static constexpr COLORREF kSysHighlight = 0xFFFFFFFFu;

    explicit CHyperLink(QWidget* parent = nullptr);
    explicit CHyperLink(const QString& text, QWidget* parent = nullptr);
    ~CHyperLink() override;

    // Sets the control up from the label it is: the target from the text when
    // none was set (and the text from the target when the text is empty), the
    // link font, its size, the cursor and the tooltip.
    void PreSubclassWindow();

    // The colours of every link of the program.
    static void SetTextColours(COLORREF crLink, COLORREF crActive, COLORREF crVisited,
                               COLORREF crHover = kSysHighlight);
    // Removes and adds style bits; false (and nothing changes) when a bit is in both.
    bool ChangeStyle(unsigned dwRemove, unsigned dwAdd, bool bRedraw = true);
    // Gives the control a copy of the font and refits it.
    void ApplyFont(const QFont& font);
    // Sizes the control to its text when LinkAutoSize is set, keeping the
    // edge or centre its alignment names.
    void FitToText();
    // Opens m_strUrl; a failure beeps and is reported.
    void FollowLink();
    // Opens a target: the desktop first, then the program registered for web
    // pages.
    static linkcmd::OpenResult OpenUrl(const QString& target);
    // Tells the user that `address` could not be opened, and why.
    static void ShowOpenError(const QString& address, int code);
    // Desktop launchers started by OpenUrl that have not yet exited; a launcher
    // that exits with a failure beeps and reports it then.
    static int RunningLaunchers();
    // The text colour for a state, by the first rule that applies: hover (with
    // LinkHoverColour), active (without LinkNoActiveColour), visited, link.
    static COLORREF TextColour(bool bHover, bool bActive, bool bVisited, unsigned style);
    COLORREF CurrentColour() const { return TextColour(m_bHover, m_bActive, m_bVisited, m_nLinkStyle); }

    // Tests replace these to stay off the desktop and out of modal boxes; an
    // empty function restores the default.
    using ShellOpenHook = std::function<bool(const QUrl&)>;
    using MessageHook = std::function<void(const QString&)>;
    static void SetShellOpenHook(ShellOpenHook hook);
    static void SetMessageHook(MessageHook hook);

    int m_bActive = 0;
    int m_bHover = 0;
    int m_bVisited = 0;
    unsigned m_nLinkStyle = kDefaultStyle;
    QString m_strUrl;
    QFont m_fontLink;

    static COLORREF s_crLink;
    static COLORREF s_crActive;
    static COLORREF s_crVisited;
    static COLORREF s_crHover;

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Init();
    void SetHover(bool bHover);
    void UpdateCursor();

    bool m_bAttached = false;
};
