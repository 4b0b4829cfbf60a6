#include "pictures/PictureLoader.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace {

class RasterPicture final : public PictureSource {
public:
    explicit RasterPicture(QImage image) : m_image(std::move(image)) {}
    void Draw(QPainter& painter, const QRectF& target) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, m_image);
        painter.restore();
    }
    QSize PixelSize() const override { return m_image.size(); }

private:
    QImage m_image;
};

} // namespace

bool LoadPictureFile(const QString& path, QSize decodeHint, LoadedPicture& out)
{
    if (path.isEmpty())
        return false;
    QImageReader reader(path);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(int(kMaxPicturePixels * 4 / (1024 * 1024)));
    const QByteArray fmt = reader.format().toLower();
    if (fmt != "bmp" && fmt != "jpeg" && fmt != "jpg" && fmt != "gif")
        return false;
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || std::int64_t(size.width()) * size.height() > kMaxPicturePixels)
        return false;
    if (decodeHint.isValid() && !decodeHint.isEmpty() && (fmt == "jpeg" || fmt == "jpg")) {
        const QSize scaled = size.scaled(decodeHint, Qt::KeepAspectRatioByExpanding);
        if (scaled.width() < size.width())
            reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull())
        return false;

    // Resolution stored in the file, 96 dpi when it states none.
    const int dpmX = reader.size().isValid() && image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 3780;
    const int dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 3780;
    out.hmWidth = std::int32_t(std::llround(double(size.width()) * 100000.0 / dpmX));
    out.hmHeight = std::int32_t(std::llround(double(size.height()) * 100000.0 / dpmY));
    out.source = std::make_shared<RasterPicture>(std::move(image));
    return true;
}
