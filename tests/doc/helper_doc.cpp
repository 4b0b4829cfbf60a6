#include "helper_doc.h"
#include "doc_setup.h"

#include <QImage>

void FillWithNonDefaults(CSleevixDoc& doc)
{
    SetUpFields(doc)->m_picture.Load(QStringLiteral("/nowhere/pictures/back.jpg"));
    SetUpFields(doc)->m_nLineStyle = PS_DASHDOT;
    SetUpFields(doc)->m_nLineCount = 4;
    SetUpFields(doc)->m_nTextAlign = DT_RIGHT;
    SetUpFields(doc)->m_logFont.lfHeight = 120;
    SetUpFields(doc)->m_logFont.lfWidth = 7;
    SetUpFields(doc)->m_logFont.lfEscapement = 900;
    SetUpFields(doc)->m_logFont.lfOrientation = 450;
    SetUpFields(doc)->m_logFont.lfWeight = FW_BOLD;
    SetUpFields(doc)->m_logFont.lfItalic = 1;
    SetUpFields(doc)->m_logFont.lfUnderline = 1;
    SetUpFields(doc)->m_logFont.lfStrikeOut = 1;
    SetUpFields(doc)->m_logFont.lfCharSet = 2;
    SetUpFields(doc)->m_logFont.lfOutPrecision = 3;
    SetUpFields(doc)->m_logFont.lfClipPrecision = 5;
    SetUpFields(doc)->m_logFont.lfQuality = 6;
    SetUpFields(doc)->m_logFont.lfPitchAndFamily = 0x22;
    SetUpFields(doc)->m_logFont.SetFaceName(QStringLiteral("Arial"));
    SetUpFields(doc)->m_crText = RGB(1, 2, 3);
    SetUpFields(doc)->m_strText = QStringLiteral("Side A\r\nSide B \u20AC");
    SetUpFields(doc)->m_nPrinterDpiX = 600;
    SetUpFields(doc)->m_nPrinterDpiY = 1200;
    SetUpFields(doc)->m_dZoom = 2.75;
    SetUpFields(doc)->m_crFrame = RGB(10, 20, 30);
    SetUpFields(doc)->m_crFill = RGB(200, 100, 50);
    SetUpFields(doc)->m_crInner = RGB(0, 128, 255);
    SetUpFields(doc)->m_bSolidFill = 0;
    SetUpFields(doc)->m_nLabelType = 3;
    SetUpFields(doc)->m_nHatchStyle = HS_DIAGCROSS;
    SetUpFields(doc)->m_nImageMode = 2;
    SetUpFields(doc)->m_nShadowOffset = 45;
    SetUpFields(doc)->m_nFrameWidth = 4;
    SetUpFields(doc)->m_bRoundFrame = 0;
}

bool WriteTestPicture(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image.save(path, "BMP");
}
