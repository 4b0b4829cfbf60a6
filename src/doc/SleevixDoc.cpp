#include "doc/SleevixDoc.h"

#include "doc/Archive.h"
#include "doc/SlxExtension.h"
#include "platform/NativePath.h"
#include "platform/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// A document opened from the command line is never initialised as new first;
// the value type's initialisers already give every field its default.
CSleevixDoc::CSleevixDoc() = default;

void CSleevixDoc::SetDefaults()
{
    // The picture and the printer resolutions are kept.
    CLabelData fresh;
    fresh.m_picture = m_data.m_picture;
    fresh.m_nPrinterDpiX = m_data.m_nPrinterDpiX;
    fresh.m_nPrinterDpiY = m_data.m_nPrinterDpiY;
    m_data = std::move(fresh);
}

bool CSleevixDoc::OnNewDocument()
{
    m_strPathName.clear();
    SetDefaults();
    ClearHistory();
    return true;
}

LabelFields CSleevixDoc::Edit(const std::function<void(CLabelData&)>& change, const QString& mergeKey)
{
    CLabelData next = m_data;
    change(next);
    if (next.m_nLabelType != m_data.m_nLabelType)
        ::ApplyLabelType(next, LabelTypeApply::Chosen);
    const LabelFields which = LabelFields::Between(m_data, next);
    if (!which.Any())
        return which;
    m_data = std::move(next);
    const bool step = m_history.Record(m_data, mergeKey);
    emit edited(which);
    if (step)
        emit historyChanged();
    return which;
}

void CSleevixDoc::SetPrinterResolution(std::int32_t dpiX, std::int32_t dpiY)
{
    CLabelData next = m_data;
    next.m_nPrinterDpiX = dpiX;
    next.m_nPrinterDpiY = dpiY;
    const LabelFields which = LabelFields::Between(m_data, next);
    if (!which.Any())
        return;
    m_data = std::move(next);
    m_history.AmendCurrent(m_data);
    emit edited(which);
}

void CSleevixDoc::ResetTo(CLabelData design)
{
    m_data = std::move(design);
    ClearHistory();
}

void CSleevixDoc::ClearHistory()
{
    m_history.Reset(m_data);
    emit historyChanged();
}

bool CSleevixDoc::Undo()
{
    const CLabelData before = m_data;
    return m_history.Undo(m_data) && Restored(before);
}

bool CSleevixDoc::Redo()
{
    const CLabelData before = m_data;
    return m_history.Redo(m_data) && Restored(before);
}

bool CSleevixDoc::Restored(const CLabelData& before)
{
    emit restored();
    emit edited(LabelFields::Between(before, m_data));
    emit historyChanged();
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

// The archive form of each stored field follows from its type.
void ReadValue(CArchiveReader& ar, CPicture& picture)
{
    // Only the path is stored; the caller decides whether to load it.
    QString path;
    ar.ReadString(path);
    picture = CPicture(path);
}
void ReadValue(CArchiveReader& ar, std::int32_t& v)
{
    ar.ReadInt32(v);
}
void ReadValue(CArchiveReader& ar, std::uint32_t& v)
{
    ar.ReadUInt32(v);
}
void ReadValue(CArchiveReader& ar, double& v)
{
    ar.ReadDouble(v);
}
void ReadValue(CArchiveReader& ar, QString& v)
{
    ar.ReadString(v);
}
void ReadValue(CArchiveReader& ar, LOGFONT& v)
{
    std::uint8_t font[LOGFONT::kSize];
    if (!ar.ReadBytes(font, sizeof font))
        return;
    v = LOGFONT::FromBytes(font);
    // An earlier build stored the font list's foundry-qualified names, which no
    // other machine knows: such a label reads, shows and saves the plain family.
    if (const QString face = v.FaceName(), plain = PlainFamilyName(face); plain != face)
        v.SetFaceName(plain);
}

void WriteValue(CArchiveWriter& ar, const CPicture& picture)
{
    ar.WriteString(picture.GetPath());
}
void WriteValue(CArchiveWriter& ar, std::int32_t v)
{
    ar.WriteInt32(v);
}
void WriteValue(CArchiveWriter& ar, std::uint32_t v)
{
    ar.WriteUInt32(v);
}
void WriteValue(CArchiveWriter& ar, double v)
{
    ar.WriteDouble(v);
}
void WriteValue(CArchiveWriter& ar, const QString& v)
{
    ar.WriteString(v);
}
void WriteValue(CArchiveWriter& ar, const LOGFONT& v)
{
    const auto font = v.ToBytes();
    ar.WriteBytes(font.data(), qsizetype(font.size()));
}

// Reads the stored fields over a copy of the current data, so that fields the
// file doesn't hold keep their values; the caller takes the copy only when the
// whole file was read.
bool ReadFields(const QByteArray& bytes, CLabelData& f)
{
    CArchiveReader ar(bytes);
    for (const LabelField& field : kStoredLabelFields)
        std::visit([&](auto member) { ReadValue(ar, f.*member); }, field.member);
    if (!ar.Ok())
        return false;

    // After field 20: our extension block, if any (the size of "Create Your
    // Own", fields the original layout has no place for).
    slx::ReadExtensionBlock(ar, f);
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

bool CSleevixDoc::LoadImpl(const QByteArray& bytes, const QString& baseDir, QString* error)
{
    // An empty file holds no fields at all: opening it changes nothing.
    if (bytes.isEmpty())
        return true;
    CLabelData f = m_data;
    if (!ReadFields(bytes, f)) {
        SetError(error, kUnexpectedFormat);
        return false;
    }

    // Opening a file always replaces the picture, even with an empty path, so the
    // picture of the previous document is not carried over.
    f.m_picture = CPicture(ResolvePicturePath(f.m_picture.GetPath(), baseDir));
    m_data = std::move(f);
    return true;
}

bool CSleevixDoc::LoadFields(const QByteArray& bytes, QString* error, const QString& baseDir)
{
    return LoadImpl(bytes, baseDir, error);
}

QByteArray CSleevixDoc::Save(const CLabelData& label)
{
    QByteArray out;
    out.reserve(134 + label.m_strText.size() + label.m_picture.GetPath().size());
    CArchiveWriter ar(out);
    // Field 15 holds the type as the original layout knows it (a disc is
    // "Create Your Own" there); the block says the rest.
    const LabelType* type = FindLabelType(label.m_nLabelType);
    const std::int32_t storedType = type ? type->storedAs : label.m_nLabelType;
    for (const LabelField& field : kStoredLabelFields) {
        std::visit(
            [&](auto member) {
                if constexpr (std::is_same_v<decltype(member), std::int32_t CLabelData::*>) {
                    if (member == &CLabelData::m_nLabelType) {
                        WriteValue(ar, storedType);
                        return;
                    }
                }
                WriteValue(ar, label.*member);
            },
            field.member);
    }
    slx::WriteExtensionBlock(label, ar);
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

bool CSleevixDoc::ReadFileFieldsImpl(const QString& path, QByteArray& bytes, QString* error)
{
    return ReadFileBytes(path, bytes, error) && LoadImpl(bytes, QFileInfo(path).absolutePath(), error);
}

void CSleevixDoc::OpenedFile(const QString& path)
{
    m_strPathName = path;
    ClearHistory();
}

bool CSleevixDoc::ReadFileFields(const QString& path, QString* error)
{
    QByteArray bytes;
    if (!ReadFileFieldsImpl(path, bytes, error))
        return false;
    OpenedFile(path);
    return true;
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

bool CSleevixDoc::GetAppliedLabelSize(std::int32_t& width, std::int32_t& height) const
{
    return AppliedLabelSize(Data(), width, height);
}
