// Feeds arbitrary bytes to the picture loader (every format, recognised by
// content) and draws whatever loads into a small image, as a thumbnail would.
#include "pictures/PictureLoader.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Text in metafiles needs the font database, which needs an application.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz_picture";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    LoadedPicture pic;
    // A modest pixel cap keeps each run quick; the checks before decoding are the
    // same. Odd lengths load for a thumbnail (JPEGs shrink while decoding), even
    // ones whole.
    const QSize hint = size % 2 ? QSize(80, 97) : QSize();
    if (!LoadPictureData(bytes, hint, pic, 4'000'000))
        return 0;
    if (!pic.source || pic.hmWidth <= 0 || pic.hmHeight <= 0)
        std::abort(); // success must come with a picture and a size
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter painter(&img);
    pic.source->Draw(painter, QRectF(2, 3, 60, 58));
    return 0;
}
