// Found before Qt's own header when a core library is compiled: every QtPrintSupport
// header includes this one, so a QtPrintSupport include in the core stops here.
#error                                                                                                                 \
    "core libraries must not use QtPrintSupport: widget code belongs in a widget-layer folder (README: How the code is laid out)"
