// Feeds arbitrary bytes to the metafile parser and plays what parses into a
// small image, the way a thumbnail draws it, and once more enlarged.
#include "pictures/WmfPlayer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz_wmf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::shared_ptr<const wmf::WmfPicture> pic;
    wmf::Limits limits;
    limits.maxBitmapPixels = 1'000'000;
    limits.maxTotalBitmapPixels = 4'000'000;
    if (!wmf::LoadWmf(bytes, pic, limits))
        return 0;
    const wmf::Document& doc = pic->Doc();
    if (doc.hmWidth <= 0 || doc.hmHeight <= 0 || !(doc.frame.width() > 0) || !(doc.frame.height() > 0))
        std::abort();
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    pic->Draw(painter, QRectF(0, 0, 64, 64));
    // Mirrored and offset targets exercise the other mapping paths.
    painter.translate(64, 0);
    painter.scale(-0.5, 0.5);
    pic->Draw(painter, QRectF(10, 10, 100, 30));
    return 0;
}
