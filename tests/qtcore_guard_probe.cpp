// Compiled as QtCore-only code by the CoreGuard test, which expects this include to fail.
#include <QtGui/QColor>

int ProbeColorCount()
{
    return sizeof(QColor) > 0 ? 1 : 0;
}
