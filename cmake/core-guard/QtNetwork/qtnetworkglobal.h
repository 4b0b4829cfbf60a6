// Found before Qt's own header when a core library is compiled: every QtNetwork
// header includes this one, so a QtNetwork include in the core stops here.
#error "core libraries (src/platform, src/pictures, src/doc, src/render) must not use QtNetwork; put widget code in a widget-layer folder"
