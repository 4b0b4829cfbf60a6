#include "app/LockKeys.h"

#include <QGuiApplication>

#ifdef SLEEVIX_HAVE_X11
#include <QtGui/qguiapplication_platform.h>
// Last: the X11 headers define short macros that clash with Qt names.
#include <X11/XKBlib.h>
#endif

bool QueryLockKeys(bool* caps, bool* num, bool* scroll)
{
#ifdef SLEEVIX_HAVE_X11
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return false;
    Display* display = x11->display();
    auto named = [display](const char* name) {
        const Atom atom = XInternAtom(display, name, True);
        Bool on = False;
        if (atom == 0 || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
            return false;
        return on != False;
    };
    *caps = named("Caps Lock");
    *num = named("Num Lock");
    *scroll = named("Scroll Lock");
    return true;
#else
    (void)caps;
    (void)num;
    (void)scroll;
    return false;
#endif
}
