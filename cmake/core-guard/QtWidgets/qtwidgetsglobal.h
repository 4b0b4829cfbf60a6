// Found before Qt's own header when a core library is compiled: every QtWidgets
// header includes this one, so a QtWidgets include in the core stops here.
#error                                                                                                                 \
    "core libraries must not use QtWidgets: widget code belongs in a widget-layer folder (README: How the code is laid out)"
