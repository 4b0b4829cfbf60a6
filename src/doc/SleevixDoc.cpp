#include "doc/SleevixDoc.h"

#include "doc/Archive.h"
#include "platform/NativePath.h"
#include "platform/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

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

namespace {

const QString kUnexpectedFormat = QStringLiteral("Unexpected file format.");
const QString kFailedToOpen = QStringLiteral("Failed to open document.");

void SetError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

// Everything the file holds, read completely before the document takes any of it.
struct FileFields {
    QString picturePath;
    std::int32_t lineStyle = 0;
    std::int32_t lineCount = 0;
    std::uint32_t textAlign = 0;
    LOGFONT logFont;
    COLORREF crText = 0;
    QString text;
    std::int32_t printerDpiX = 0;
    std::int32_t printerDpiY = 0;
    double zoom = 0;
    COLORREF crFrame = 0;
    COLORREF crFill = 0;
    COLORREF crInner = 0;
    std::int32_t solidFill = 0;
    std::int32_t labelType = 0;
    std::int32_t hatchStyle = 0;
    std::int32_t imageMode = 0;
    std::int32_t shadowOffset = 0;
    std::int32_t frameWidth = 0;
    std::int32_t roundFrame = 0;
    bool hasCustomSize = false;
    std::int32_t customWidth = 0;
    std::int32_t customHeight = 0;
};

bool ReadFields(const QByteArray& bytes, FileFields& f)
{
    CArchiveReader ar(bytes);
    ar.ReadString(f.picturePath);
    ar.ReadInt32(f.lineStyle);
    ar.ReadInt32(f.lineCount);
    ar.ReadUInt32(f.textAlign);
    std::uint8_t font[LOGFONT::kSize];
    if (ar.ReadBytes(font, sizeof font))
        f.logFont = LOGFONT::FromBytes(font);
    ar.ReadUInt32(f.crText);
    ar.ReadString(f.text);
    ar.ReadInt32(f.printerDpiX);
    ar.ReadInt32(f.printerDpiY);
    ar.ReadDouble(f.zoom);
    ar.ReadUInt32(f.crFrame);
    ar.ReadUInt32(f.crFill);
    ar.ReadUInt32(f.crInner);
    ar.ReadInt32(f.solidFill);
    ar.ReadInt32(f.labelType);
    ar.ReadInt32(f.hatchStyle);
    ar.ReadInt32(f.imageMode);
    ar.ReadInt32(f.shadowOffset);
    ar.ReadInt32(f.frameWidth);
    ar.ReadInt32(f.roundFrame);
    if (!ar.Ok())
        return false;

    // Anything after field 20 is ignored unless it is our size trailer on a
    // "Create Your Own" label.
    if (f.labelType == kLabelTypeCustom && ar.Remaining() >= CSleevixDoc::kSizeTrailerSize) {
        char magic[4];
        std::int32_t w = 0, h = 0;
        ar.ReadBytes(magic, 4);
        ar.ReadInt32(w);
        ar.ReadInt32(h);
        if (ar.Ok() && std::memcmp(magic, CSleevixDoc::kSizeTrailerMagic, 4) == 0 && w > 0 && h > 0) {
            f.hasCustomSize = true;
            f.customWidth = w;
            f.customHeight = h;
        }
    }
    return true;
}

// Paths written on Windows (backslashes or a drive letter) are kept as stored;
// other relative paths are taken relative to the document's folder.
QString ResolvePicturePath(const QString& stored, const QString& baseDir)
{
    if (stored.isEmpty() || baseDir.isEmpty() || QDir::isAbsolutePath(stored) || stored.contains(QLatin1Char('\\')))
        return stored;
    if (stored.size() >= 2 && stored[1] == QLatin1Char(':') && stored[0].isLetter())
        return stored;
    return QDir::cleanPath(QDir(baseDir).filePath(stored));
}

} // namespace

bool CSleevixDoc::LoadImpl(const QByteArray& bytes, const QString& baseDir, bool loadPicture, QString* error)
{
    // An empty file holds no fields at all: opening it changes nothing.
    if (bytes.isEmpty())
        return true;
    FileFields f;
    if (!ReadFields(bytes, f)) {
        SetError(error, kUnexpectedFormat);
        return false;
    }

    // Opening a file always replaces the picture, even with an empty path, so the
    // picture of the previous document is not carried over.
    const QString path = ResolvePicturePath(f.picturePath, baseDir);
    if (loadPicture) {
        m_picture.Load(path);
    } else {
        m_picture.m_strPath = path;
        m_picture.m_pPicture.reset();
        m_picture.m_bLoaded = false;
    }
    m_nLineStyle = f.lineStyle;
    m_nLineCount = f.lineCount;
    m_nTextAlign = f.textAlign;
    m_logFont = f.logFont;
    m_crText = f.crText;
    m_strText = f.text;
    m_nPrinterDpiX = f.printerDpiX;
    m_nPrinterDpiY = f.printerDpiY;
    m_dZoom = f.zoom;
    m_crFrame = f.crFrame;
    m_crFill = f.crFill;
    m_crInner = f.crInner;
    m_bSolidFill = f.solidFill;
    m_nLabelType = f.labelType;
    m_nHatchStyle = f.hatchStyle;
    m_nImageMode = f.imageMode;
    m_nShadowOffset = f.shadowOffset;
    m_nFrameWidth = f.frameWidth;
    m_bRoundFrame = f.roundFrame;
    m_bCustomSizeFromFile = f.hasCustomSize;
    if (f.hasCustomSize) {
        m_nLabelWidth = f.customWidth;
        m_nLabelHeight = f.customHeight;
    }
    return true;
}

bool CSleevixDoc::Load(const QByteArray& bytes, QString* error)
{
    return LoadImpl(bytes, QString(), true, error);
}

bool CSleevixDoc::LoadFields(const QByteArray& bytes, QString* error, const QString& baseDir)
{
    return LoadImpl(bytes, baseDir, false, error);
}

QByteArray CSleevixDoc::Save() const
{
    QByteArray out;
    out.reserve(134 + m_strText.size() + m_picture.m_strPath.size());
    CArchiveWriter ar(out);
    ar.WriteString(m_picture.GetPath());
    ar.WriteInt32(m_nLineStyle);
    ar.WriteInt32(m_nLineCount);
    ar.WriteUInt32(m_nTextAlign);
    const auto font = m_logFont.ToBytes();
    ar.WriteBytes(font.data(), qsizetype(font.size()));
    ar.WriteUInt32(m_crText);
    ar.WriteString(m_strText);
    ar.WriteInt32(m_nPrinterDpiX);
    ar.WriteInt32(m_nPrinterDpiY);
    ar.WriteDouble(m_dZoom);
    ar.WriteUInt32(m_crFrame);
    ar.WriteUInt32(m_crFill);
    ar.WriteUInt32(m_crInner);
    // The file keeps the label type right after the fill flag.
    ar.WriteInt32(m_bSolidFill);
    ar.WriteInt32(m_nLabelType);
    ar.WriteInt32(m_nHatchStyle);
    ar.WriteInt32(m_nImageMode);
    ar.WriteInt32(m_nShadowOffset);
    ar.WriteInt32(m_nFrameWidth);
    ar.WriteInt32(m_bRoundFrame);
    if (m_nLabelType == kLabelTypeCustom) {
        // Only the free size needs saving; preset sizes come from the type.
        ar.WriteBytes(kSizeTrailerMagic, 4);
        ar.WriteInt32(m_nLabelWidth);
        ar.WriteInt32(m_nLabelHeight);
    }
    return out;
}

bool CSleevixDoc::ReadFileBytes(const QString& path, QByteArray& bytes, QString* error)
{
    // Only regular files: a FIFO or a device would block or never end. The path
    // may name the file by bytes that are not UTF-8.
    bool tooLarge = false;
    if (!ReadRegularFile(path, kMaxFileSize, bytes, &tooLarge)) {
        SetError(error, tooLarge ? kUnexpectedFormat : kFailedToOpen);
        return false;
    }
    return true;
}

bool CSleevixDoc::ReadFileImpl(const QString& path, bool loadPicture, QString* error)
{
    QByteArray bytes;
    if (!ReadFileBytes(path, bytes, error))
        return false;
    if (!LoadImpl(bytes, QFileInfo(path).absolutePath(), loadPicture, error))
        return false;
    m_strPathName = path;
    m_bModified = false;
    return true;
}

bool CSleevixDoc::ReadFile(const QString& path, QString* error)
{
    return ReadFileImpl(path, true, error);
}

bool CSleevixDoc::ReadFileFields(const QString& path, QString* error)
{
    return ReadFileImpl(path, false, error);
}

bool CSleevixDoc::WriteFile(const QString& path, QString* error) const
{
    // Written beside the target and renamed over it only once every byte is on
    // disk, so a failed save never damages the file that was there.
    const QByteArray bytes = Save();
    CSafeSaveFile file(path);
    if (!file.Open(error))
        return false;
    file.Device()->write(bytes); // a failed write fails the commit, with its reason
    return file.Commit(error);
}

void CSleevixDoc::CopyFieldsFrom(const CSleevixDoc& other)
{
    // The picture source is immutable, so sharing it is as good as reading the
    // file again and costs nothing.
    m_picture.m_nWidth = other.m_picture.m_nWidth;
    m_picture.m_nHeight = other.m_picture.m_nHeight;
    m_picture.m_hmWidth = other.m_picture.m_hmWidth;
    m_picture.m_hmHeight = other.m_picture.m_hmHeight;
    m_picture.m_pPicture = other.m_picture.m_pPicture;
    m_picture.m_strPath = other.m_picture.m_strPath;
    m_picture.m_bLoaded = other.m_picture.m_bLoaded;
    m_bWin9x = other.m_bWin9x;
    m_nLineStyle = other.m_nLineStyle;
    m_nLineCount = other.m_nLineCount;
    m_nTextAlign = other.m_nTextAlign;
    m_logFont = other.m_logFont;
    m_crText = other.m_crText;
    m_strText = other.m_strText;
    m_nPrinterDpiX = other.m_nPrinterDpiX;
    m_nPrinterDpiY = other.m_nPrinterDpiY;
    m_dZoom = other.m_dZoom;
    m_crFrame = other.m_crFrame;
    m_crFill = other.m_crFill;
    m_crInner = other.m_crInner;
    m_bSolidFill = other.m_bSolidFill;
    m_nLabelHeight = other.m_nLabelHeight;
    m_nLabelWidth = other.m_nLabelWidth;
    m_nHatchStyle = other.m_nHatchStyle;
    m_nImageMode = other.m_nImageMode;
    m_nShadowOffset = other.m_nShadowOffset;
    m_nFrameWidth = other.m_nFrameWidth;
    m_bRoundFrame = other.m_bRoundFrame;
    m_nLabelType = other.m_nLabelType;
    m_bCustomSizeFromFile = other.m_bCustomSizeFromFile;
}

bool CSleevixDoc::GetAppliedLabelSize(std::int32_t& width, std::int32_t& height) const
{
    if (m_nLabelType < 0 || m_nLabelType > kLabelTypeCustom) {
        width = m_nLabelWidth;
        height = m_nLabelHeight;
        return false;
    }
    if (m_nLabelType == kLabelTypeCustom && m_bCustomSizeFromFile) {
        width = m_nLabelWidth;
        height = m_nLabelHeight;
        return true;
    }
    width = kLabelTypes[m_nLabelType].width;
    height = kLabelTypes[m_nLabelType].height;
    return true;
}
