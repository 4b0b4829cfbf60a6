// Found before Qt's own header when a QtCore-only library is compiled: every
// QtGui header (and every QtWidgets or QtSvg one) includes this one.
#error                                                                                                                 \
    "QtCore-only libraries must not use QtGui: the document tools link QtCore alone (README: How the code is laid out)"
