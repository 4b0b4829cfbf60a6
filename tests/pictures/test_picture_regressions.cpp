// Hostile and damaged pictures kept from fuzzing and from hand: each one loads
// or fails as its name says ("load-..." or "fail-..."), and what loads draws
// into a small image and an enlarged one without trouble.
#include "pictures/Picture.h"
#include "pictures/PictureLoader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

namespace {

TEST(PictureRegressions, EachFileLoadsOrFailsAsNamed)
{
    const QDir dir(QStringLiteral(SLEEVIX_TEST_DATA "/pictures"));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    int checked = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const bool shouldLoad = name.startsWith(QLatin1String("load-"));
        if (!shouldLoad && !name.startsWith(QLatin1String("fail-")))
            continue;
        ++checked;
        CPicture pic;
        const QString path = dir.filePath(name);
        EXPECT_EQ(pic.Load(path, QSize(80, 97)), shouldLoad);
        EXPECT_EQ(pic.GetPath(), path);
        if (!pic.IsLoaded())
            continue;
        EXPECT_GT(pic.GetHimetricWidth(), 0);
        EXPECT_GT(pic.GetHimetricHeight(), 0);
        for (const QSize size : {QSize(80, 97), QSize(640, 480)}) {
            QImage img(size, QImage::Format_RGB32);
            img.fill(Qt::black);
            QPainter p(&img);
            EXPECT_TRUE(pic.RenderTo(p, QRectF(QPointF(0, 0), QSizeF(size))));
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace
