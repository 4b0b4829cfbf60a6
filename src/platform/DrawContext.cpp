#include "platform/DrawContext.h"

#include <cmath>

namespace {
thread_local PictureWorkScope* t_pictureWork = nullptr;

int MulDivRound(long long v, long long num, long long den)
{
    if (den == 0)
        return 0;
    const long double r = static_cast<long double>(v) * num / den;
    const long double rounded = std::llround(r);
    if (rounded > 2147483647.0L)
        return 2147483647;
    if (rounded < -2147483648.0L)
        return -2147483647 - 1;
    return int(rounded);
}
} // namespace

PictureWorkScope::PictureWorkScope() : m_outer(t_pictureWork)
{
    t_pictureWork = this;
}

PictureWorkScope::~PictureWorkScope()
{
    t_pictureWork = m_outer;
}

PictureWorkScope* PictureWorkScope::Current()
{
    PictureWorkScope* s = t_pictureWork;
    while (s && s->m_outer)
        s = s->m_outer;
    return s;
}

QSize DrawContext::DPtoLP(QSize d) const
{
    if (MapMode() != MM_LOMETRIC)
        return d;
    return {MulDivRound(d.width(), 254, LogPixelsX()), MulDivRound(d.height(), 254, LogPixelsY())};
}

QSize DrawContext::LPtoDP(QSize l) const
{
    if (MapMode() != MM_LOMETRIC)
        return l;
    return {MulDivRound(l.width(), LogPixelsX(), 254), MulDivRound(l.height(), LogPixelsY(), 254)};
}
