#include "doc/SleevixDoc.h"

#include <QFileInfo>

const LabelTypeInfo kLabelTypes[5] = {
    {"Floppy Disk", 700, 500, false},
    {"Audio Casette", 800, 500, true},
    {"CD Front Cover", 1200, 1200, true},
    {"CD Back Cover", 1500, 1200, true},
    {"Create Your Own", 500, 500, true},
};

CSleevixDoc::CSleevixDoc()
{
    // A document opened from the command line is never initialised as new first,
    // so every field already holds its default here.
    SetDefaults();
}

void CSleevixDoc::SetDefaults()
{
    // There is no platform on which rounded frames are unavailable.
    m_bWin9x = false;
    m_nLineStyle = PS_SOLID;
    m_nLineCount = 3;
    m_nTextAlign = DT_LEFT;
    m_logFont = LOGFONT{};
    m_logFont.lfHeight = 50;
    m_logFont.lfQuality = 4;
    m_logFont.SetFaceName(QStringLiteral("Times New Roman"));
    m_crText = RGB(0, 0, 0);
    m_strText.clear();
    m_dZoom = 1.0;
    m_crFrame = RGB(0, 0, 0);
    m_crFill = RGB(255, 255, 255);
    m_crInner = RGB(255, 255, 255);
    m_bSolidFill = 1;
    m_nLabelHeight = 500;
    m_nLabelWidth = 700;
    m_nHatchStyle = HS_HORIZONTAL;
    m_nImageMode = 3;
    m_nShadowOffset = 30;
    m_nFrameWidth = 1;
    m_bRoundFrame = m_bWin9x ? 0 : 1;
    m_nLabelType = 0;
    m_bCustomSizeFromFile = false;
}

bool CSleevixDoc::OnNewDocument()
{
    m_strPathName.clear();
    m_bModified = false;
    // The picture and the printer resolutions are kept.
    SetDefaults();
    return true;
}

QString CSleevixDoc::GetTitle() const
{
    if (m_strPathName.isEmpty())
        return QStringLiteral("Untitled");
    return QFileInfo(m_strPathName).fileName();
}
