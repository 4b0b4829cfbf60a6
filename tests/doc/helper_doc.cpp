#include "helper_doc.h"

#include <QImage>

void FillWithNonDefaults(CSleevixDoc& doc)
{
    doc.m_picture.Load(QStringLiteral("/nowhere/pictures/back.jpg"));
    doc.m_nLineStyle = PS_DASHDOT;
    doc.m_nLineCount = 4;
    doc.m_nTextAlign = DT_RIGHT;
    doc.m_logFont.lfHeight = 120;
    doc.m_logFont.lfWidth = 7;
    doc.m_logFont.lfEscapement = 900;
    doc.m_logFont.lfOrientation = 450;
    doc.m_logFont.lfWeight = FW_BOLD;
    doc.m_logFont.lfItalic = 1;
    doc.m_logFont.lfUnderline = 1;
    doc.m_logFont.lfStrikeOut = 1;
    doc.m_logFont.lfCharSet = 2;
    doc.m_logFont.lfOutPrecision = 3;
    doc.m_logFont.lfClipPrecision = 5;
    doc.m_logFont.lfQuality = 6;
    doc.m_logFont.lfPitchAndFamily = 0x22;
    doc.m_logFont.SetFaceName(QStringLiteral("Arial"));
    doc.m_crText = RGB(1, 2, 3);
    doc.m_strText = QStringLiteral("Side A\r\nSide B \u20AC");
    doc.m_nPrinterDpiX = 600;
    doc.m_nPrinterDpiY = 1200;
    doc.m_dZoom = 2.75;
    doc.m_crFrame = RGB(10, 20, 30);
    doc.m_crFill = RGB(200, 100, 50);
    doc.m_crInner = RGB(0, 128, 255);
    doc.m_bSolidFill = 0;
    doc.m_nLabelType = 3;
    doc.m_nHatchStyle = HS_DIAGCROSS;
    doc.m_nImageMode = 2;
    doc.m_nShadowOffset = 45;
    doc.m_nFrameWidth = 4;
    doc.m_bRoundFrame = 0;
}

bool WriteTestPicture(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image.save(path, "BMP");
}
