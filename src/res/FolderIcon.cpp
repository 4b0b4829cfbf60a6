#include "res/FolderIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QImage FolderIconImage()
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor outline(120, 84, 10);

    // The back of the folder with its tab.
    QPainterPath back;
    back.moveTo(2.5, 7.5);
    back.lineTo(10.5, 7.5);
    back.lineTo(12.5, 10.0);
    back.lineTo(25.5, 10.0);
    back.lineTo(25.5, 27.5);
    back.lineTo(2.5, 27.5);
    back.closeSubpath();
    QLinearGradient backFill(0, 7, 0, 28);
    backFill.setColorAt(0.0, QColor(236, 190, 60));
    backFill.setColorAt(1.0, QColor(206, 150, 30));
    p.setPen(QPen(outline, 1.0));
    p.setBrush(backFill);
    p.drawPath(back);

    // A sheet of paper inside.
    p.setPen(QPen(QColor(150, 150, 150), 0.8));
    p.setBrush(QColor(252, 252, 248));
    p.drawRect(QRectF(6.5, 12.5, 15.0, 12.0));
    p.setPen(QPen(QColor(170, 185, 210), 0.8));
    for (double y = 15.5; y < 23.0; y += 2.5)
        p.drawLine(QPointF(8.5, y), QPointF(19.5, y));

    // The front flap, opened towards the viewer.
    QPainterPath front;
    front.moveTo(7.5, 15.5);
    front.lineTo(30.5, 15.5);
    front.lineTo(25.5, 27.5);
    front.lineTo(2.5, 27.5);
    front.closeSubpath();
    QLinearGradient frontFill(0, 15, 0, 28);
    frontFill.setColorAt(0.0, QColor(255, 232, 120));
    frontFill.setColorAt(1.0, QColor(244, 196, 50));
    p.setPen(QPen(outline, 1.0));
    p.setBrush(frontFill);
    p.drawPath(front);
    p.setPen(QPen(QColor(255, 248, 200), 0.9));
    p.drawLine(QPointF(8.6, 16.7), QPointF(28.8, 16.7));
    p.end();
    return img;
}

QIcon FolderIcon()
{
    return QIcon(QPixmap::fromImage(FolderIconImage()));
}
