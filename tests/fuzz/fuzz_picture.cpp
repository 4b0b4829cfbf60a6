// Feeds arbitrary bytes to the picture loader (every format, recognised by
// content) and draws whatever loads into a small image, as a thumbnail would;
// opaque pixels are also shrunk by area, as a thumbnail of them is, and every
// result pixel must stay within the picture's own range of each channel.
#include "pictures/ImageShrink.h"
#include "pictures/PictureLoader.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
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

    const QImage pixels = RasterPixels(*pic.source);
    if (qint64(pixels.width()) * pixels.height() > 512 * 512) // kept quick: the loops below look at every pixel
        return 0;
    const QSize shrunk(pixels.width() * 2 / 3 + 1, pixels.height() * 3 / 4 + 1);
    if (!CanShrinkOpaque(pixels, shrunk))
        return 0;
    const QImage out = ShrinkOpaque(pixels, shrunk);
    if (out.size() != shrunk)
        std::abort();
    // An average never leaves the range of what it averages.
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    const auto widen = [&](QRgb p) {
        const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    };
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            widen(pixels.pixel(x, y));
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
            for (int k = 0; k < 3; ++k)
                if (c[k] < lo[k] || c[k] > hi[k] || qAlpha(p) != 255)
                    std::abort();
        }
    return 0;
}
