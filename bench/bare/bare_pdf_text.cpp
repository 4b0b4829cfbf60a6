// The floor for exporting a label with text to PDF: a bare QGuiApplication
// program that writes a one-page PDF with one line of text on it.
//
//   bench_bare_pdf_text OUT.pdf
#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QSizeF(120, 120), QPageSize::Millimeter));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(200);
    painter.setFont(font);
    painter.drawText(QPointF(300, 600), QStringLiteral("Sleevix label text"));
    return painter.end() ? 0 : 1;
}
