// Found before Qt's own header when a core library is compiled: every QtNetwork
// header includes this one, so a QtNetwork include in the core stops here.
#error                                                                                                                 \
    "core libraries must not use QtNetwork: widget code belongs in a widget-layer folder (README: How the code is laid out)"
