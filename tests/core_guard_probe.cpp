// Compiled as core code by the CoreGuard test, which expects this include to fail.
#include <QtWidgets/QWidget>

int ProbeWidgetCount()
{
    return sizeof(QWidget) > 0 ? 1 : 0;
}
