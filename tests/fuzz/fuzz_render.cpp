// Feeds a label and a picture together to the renderer: the input is a 16-bit
// little-endian length, that many bytes of .slx, and the picture file's bytes.
// Whatever loads is drawn as the view draws it into a small image, and once
// more through the SVG writer, whose output must be well-formed XML.
#include "doc/SleevixDoc.h"
#include "platform/PainterDC.h"
#include "render/LabelRenderer.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString PicturePath()
{
    // Memory-backed where possible: the picture goes through the real file loader.
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return QStringLiteral("%1/fuzz_render_%2.pic").arg(QLatin1String(dir)).arg(getpid());
}

void Draw(const CSleevixDoc& doc, QPaintDevice& device, QSize size)
{
    QPainter painter(&device);
    PainterDC dc(painter, 96, 96, size, false);
    LabelRenderer::DrawLabel(doc.Data(), dc, size);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Text needs the font database, which needs an application.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz_render";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t slxSize = std::min<std::size_t>(size - 2, data[0] | (std::size_t(data[1]) << 8));
    const QByteArray slx(reinterpret_cast<const char*>(data + 2), qsizetype(slxSize));
    const QByteArray picture(reinterpret_cast<const char*>(data + 2 + slxSize), qsizetype(size - 2 - slxSize));

    CSleevixDoc doc;
    QString error;
    // The stored picture path is not followed: it could name anything here.
    if (!doc.LoadFields(slx, &error))
        return 0;
    if (!picture.isEmpty()) {
        static const QString path = PicturePath();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(picture) != picture.size())
            std::abort();
        file.close();
        doc.Edit([&](CLabelData& d) { d.m_picture.Load(path); });
    }

    const QSize view(160, 120);
    QImage image(view, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    Draw(doc, image, view);

    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    {
        QSvgGenerator generator;
        generator.setOutputDevice(&svg);
        generator.setSize(view);
        generator.setViewBox(QRect(QPoint(0, 0), view));
        Draw(doc, generator, view);
    }
    QXmlStreamReader reader(svg.data());
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        std::abort(); // the SVG writer was handed something XML cannot carry
    return 0;
}
