// Photos carry the way they are meant to be seen in an EXIF orientation: all
// eight turn and mirror the picture as stored, for the label and for a
// thumbnail alike, and the stated size follows. The fixtures are JPEGs made
// here with an EXIF block put in after the start of the file.
#include "pictures/Picture.h"
#include "pictures/PictureLoader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cstdlib>

namespace {

// 64 x 32 pixels in four quarters: red, green above; blue, white below.
QImage Quarters(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::white);
    return image;
}

// An APP1 EXIF block with an orientation tag in its first directory, after a
// tag before it, in either byte order; orientation 0 writes no tag at all.
QByteArray Exif(int orientation, bool little)
{
    const auto u16 = [little](int v) {
        QByteArray b(2, '\0');
        little ? qToLittleEndian<quint16>(quint16(v), b.data()) : qToBigEndian<quint16>(quint16(v), b.data());
        return b;
    };
    const auto u32 = [little](std::int64_t v) {
        QByteArray b(4, '\0');
        little ? qToLittleEndian<quint32>(quint32(v), b.data()) : qToBigEndian<quint32>(quint32(v), b.data());
        return b;
    };
    QByteArray tiff = QByteArray(little ? "II" : "MM") + u16(42) + u32(8);
    const int entries = orientation ? 2 : 1;
    tiff += u16(entries);
    tiff += u16(0x010F) + u16(2) + u32(4) + QByteArray("Cam", 4); // Make, in the entry itself
    if (orientation)
        tiff += u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0);
    tiff += u32(0); // no next directory
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray len(2, '\0');
    qToBigEndian<quint16>(quint16(body.size() + 2), len.data());
    return QByteArray("\xFF\xE1", 2) + len + body;
}

QByteArray Jpeg(const QImage& image, const QByteArray& app1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 95));
    return bytes.left(2) + app1 + bytes.mid(2);
}

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40;
}

} // namespace

TEST(PictureOrientation, EveryExifOrientationShowsThePictureUpright)
{
    const QRgb R = qRgb(255, 0, 0), G = qRgb(0, 255, 0), B = qRgb(0, 0, 255), W = qRgb(255, 255, 255);
    struct Case {
        int orientation;
        bool swapped;
        QRgb topLeft, topRight, bottomLeft, bottomRight; // as seen
    };
    // The stored picture, seen after each orientation's turn or mirror.
    const Case cases[] = {
        {0, false, R, G, B, W},                         // no tag
        {1, false, R, G, B, W}, {2, false, G, R, W, B}, // mirrored left to right
        {3, false, W, B, G, R},                         // half a turn
        {4, false, B, W, R, G},                         // mirrored top to bottom
        {5, true, R, B, G, W},                          // across the main diagonal
        {6, true, B, R, W, G},                          // a quarter turn clockwise
        {7, true, W, G, B, R},                          // across the other diagonal
        {8, true, G, W, R, B},                          // a quarter turn anticlockwise
        {9, false, R, G, B, W},                         // not an orientation: as stored
    };
    for (const Case& c : cases) {
        for (const bool little : {true, false}) {
            SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << (little ? " II" : " MM"));
            const QByteArray bytes = Jpeg(Quarters(320, 160), Exif(c.orientation, little));
            // For the label, and for a thumbnail (the decoder shrinks it by 1/8 on the way).
            for (const QSize hint : {QSize(), QSize(40, 40)}) {
                LoadedPicture loaded;
                ASSERT_TRUE(LoadPictureData(bytes, hint, loaded)) << loaded.error.toStdString();
                const QSize stored = hint.isValid() ? QSize(40, 20) : QSize(320, 160);
                const QSize seen = c.swapped ? stored.transposed() : stored;
                EXPECT_EQ(loaded.decodedSize, seen);
                // The size on the label is the picture's as seen (96 dpi: 2540 / 96 HIMETRIC a pixel).
                EXPECT_EQ(loaded.hmWidth, std::lround((c.swapped ? 160 : 320) * 2540.0 / 96.0));
                EXPECT_EQ(loaded.hmHeight, std::lround((c.swapped ? 320 : 160) * 2540.0 / 96.0));
                const QImage image = RasterPixels(*loaded.source);
                ASSERT_EQ(image.size(), seen);
                const int w = seen.width(), h = seen.height();
                EXPECT_TRUE(Near(image.pixel(w / 4, h / 4), c.topLeft));
                EXPECT_TRUE(Near(image.pixel(3 * w / 4, h / 4), c.topRight));
                EXPECT_TRUE(Near(image.pixel(w / 4, 3 * h / 4), c.bottomLeft));
                EXPECT_TRUE(Near(image.pixel(3 * w / 4, 3 * h / 4), c.bottomRight));
            }
        }
    }
}

// A damaged EXIF block is no reason to refuse the photo: it shows as stored.
TEST(PictureOrientation, DamagedExifBlocksLeaveThePictureAsStored)
{
    const QByteArray good = Exif(6, true);
    const QByteArray cases[] = {
        good.left(4) + QByteArray("Exif\0\0", 6) + "XX", // no byte order
        // The directory's offset past the block's end.
        [&] {
            QByteArray b = good;
            qToLittleEndian<quint32>(0xFFFF, b.data() + 4 + 6 + 4);
            return b;
        }(),
        // The tag cut off inside its entry.
        good.left(4 + 6 + 8 + 2 + 12 + 6),
        // The orientation not a SHORT.
        [&] {
            QByteArray b = good;
            qToLittleEndian<quint16>(4, b.data() + 4 + 6 + 8 + 2 + 12 + 2);
            return b;
        }(),
    };
    for (const QByteArray& app1 : cases) {
        // The segment's length says what is really there.
        QByteArray fixed = app1;
        qToBigEndian<quint16>(quint16(fixed.size() - 2), fixed.data() + 2);
        LoadedPicture loaded;
        ASSERT_TRUE(LoadPictureData(Jpeg(Quarters(64, 32), fixed), QSize(), loaded)) << loaded.error.toStdString();
        EXPECT_EQ(loaded.decodedSize, QSize(64, 32));
    }
}
