#include "forms/DialogUnits.h"

#include <QFontMetrics>
#include <QStringList>

namespace {
int MulDivRound(int v, int num, int den)
{
    const long long n = static_cast<long long>(v) * num;
    return int(n >= 0 ? (n + den / 2) / den : (n - den / 2) / den);
}
} // namespace

QFont DialogFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setStyleHint(QFont::SansSerif);
    // Not installed here: prefer the Arial-metric face, then any sans.
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    return f;
}

DialogBaseUnits BaseUnitsFor(const QFont& font)
{
    const QFontMetrics fm(font);
    static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    DialogBaseUnits b;
    b.cx = (fm.horizontalAdvance(kAlphabet) / 26 + 1) / 2;
    b.cy = fm.height();
    if (b.cx <= 0)
        b.cx = 6;
    if (b.cy <= 0)
        b.cy = 13;
    return b;
}

QRect MapDialogRect(const QRect& du, const DialogBaseUnits& base)
{
    return QRect(MulDivRound(du.x(), base.cx, 4), MulDivRound(du.y(), base.cy, 8), MulDivRound(du.width(), base.cx, 4),
                 MulDivRound(du.height(), base.cy, 8));
}

QSize MapDialogSize(const QSize& du, const DialogBaseUnits& base)
{
    return QSize(MulDivRound(du.width(), base.cx, 4), MulDivRound(du.height(), base.cy, 8));
}
