// The pictures in examples/pictures are made by code (helper_wmf_fixtures):
// they load, have the sizes they were made with, and still match their
// generator. Run with SLEEVIX_WRITE_EXAMPLES=1 to write them afresh.
#include "helper_wmf_fixtures.h"
#include "pictures/Picture.h"
#include "pictures/PictureLoader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <functional>

namespace {

const QString kDir = QStringLiteral(SLEEVIX_TEST_DATA "/../../examples/pictures");

struct Example {
    const char* name;
    std::function<QByteArray()> make;
    PictureFormat format;
    int width, height; // pixels at 96 dpi
    bool exactBytes;   // false where the encoder may differ between library versions
};

const Example kExamples[] = {
    {"sample.bmp", fixtures::ExampleBmp, PictureFormat::Bmp, 64, 40, true},
    {"sample.jpg", fixtures::ExampleJpeg, PictureFormat::Jpeg, 320, 200, false},
    {"sample.gif", fixtures::ExampleGif, PictureFormat::Gif, 120, 80, true},
    {"sample.wmf", fixtures::ExampleWmf, PictureFormat::Wmf, 384, 288, true},
};

QImage Draw(const PictureSource& src, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    src.Draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

TEST(ExamplePictures, LoadAndMatchTheirGenerator)
{
    const bool write = std::getenv("SLEEVIX_WRITE_EXAMPLES") != nullptr;
    if (write)
        QDir().mkpath(kDir);
    for (const Example& e : kExamples) {
        SCOPED_TRACE(e.name);
        const QString path = kDir + "/" + e.name;
        const QByteArray fresh = e.make();
        if (write) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(fresh);
        }
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray stored = in.readAll();
        EXPECT_LT(stored.size(), 16 * 1024); // small enough to ship

        CPicture pic;
        ASSERT_TRUE(pic.Load(path));
        EXPECT_EQ(pic.GetWidth(), e.width);
        EXPECT_EQ(pic.GetHeight(), e.height);

        if (e.exactBytes) {
            EXPECT_EQ(stored, fresh);
            continue;
        }
        LoadedPicture a, b;
        ASSERT_TRUE(LoadPictureData(stored, QSize(), a));
        ASSERT_TRUE(LoadPictureData(fresh, QSize(), b));
        EXPECT_EQ(a.format, e.format);
        const QImage ia = Draw(*a.source, QSize(64, 40)), ib = Draw(*b.source, QSize(64, 40));
        int worst = 0;
        for (int y = 0; y < ia.height(); ++y)
            for (int x = 0; x < ia.width(); ++x) {
                const QRgb p = ia.pixel(x, y), q = ib.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))});
            }
        EXPECT_LE(worst, 24);
    }
}

} // namespace
