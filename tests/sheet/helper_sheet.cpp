#include "helper_sheet.h"

#include "doc/SleevixDoc.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace sheettest {

void MakeBusyLabel(CLabelData& doc, const QString& picturePath)
{
    doc.m_nLabelType = 0;
    doc.m_nLabelWidth = 700;
    doc.m_nLabelHeight = 500;
    doc.m_bSolidFill = 0;
    doc.m_nHatchStyle = HS_DIAGCROSS;
    doc.m_crFill = RGB(200, 0, 0);
    doc.m_crInner = RGB(255, 255, 160);
    doc.m_nLineStyle = PS_DASH;
    doc.m_nFrameWidth = 3;
    doc.m_crFrame = RGB(0, 0, 160);
    doc.m_bRoundFrame = 1;
    doc.m_nLineCount = 3;
    doc.m_dZoom = 2.5;        // ignored in print
    doc.m_nShadowOffset = 60; // no shadow in print
    doc.m_strText = QStringLiteral("Backup 2024\r\nDisk 1 of 3");
    doc.m_nTextAlign = DT_CENTER;
    if (!picturePath.isEmpty()) {
        doc.m_picture.Load(picturePath);
        doc.m_nImageMode = 0; // centred: the hatch shows around it
    }
}

QString WriteBmp(const QString& dir, const QString& name, int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    const QString path = QDir(dir).filePath(name);
    img.save(path, "BMP");
    return path;
}

QString WriteNoiseJpeg(const QString& dir, const QString& name, qint64 bytes)
{
    // Noise compresses badly, so the size is close to the pixel count times a factor.
    QRandomGenerator rng(1234);
    int side = 400;
    const QString path = QDir(dir).filePath(name);
    for (int attempt = 0; attempt < 12; ++attempt) {
        QImage img(side, side * 3 / 4, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const int n = int(rng.bounded(64));
                img.setPixel(x, y, qRgb(x * 191 / img.width() + n, y * 191 / img.height() + n, 128 + n));
            }
        QImageWriter w(path, "jpeg");
        w.setQuality(85);
        w.write(img);
        const qint64 got = QFile(path).size();
        if (got >= bytes * 95 / 100 && got <= bytes * 110 / 100)
            break;
        side = int(side * std::sqrt(double(bytes) / double(std::max<qint64>(got, 1))));
    }
    return path;
}

bool WriteText(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace {
int CountMatches(const QByteArray& pdf, const QRegularExpression& re)
{
    int n = 0;
    auto it = re.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}
} // namespace

int PdfImageCount(const QByteArray& pdf)
{
    static const QRegularExpression re(QStringLiteral("/Subtype\\s*/Image"));
    return CountMatches(pdf, re);
}

int PdfPageCount(const QByteArray& pdf)
{
    static const QRegularExpression re(QStringLiteral("/Type\\s*/Page(?!s)"));
    return CountMatches(pdf, re);
}

} // namespace sheettest
