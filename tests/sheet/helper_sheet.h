#pragma once
// Small fixtures for the sheet tests, made by code.
#include <QByteArray>
#include <QString>

class CLabelData;

namespace sheettest {

// A label that shows most of what the renderer can draw: hatch with gaps,
// dashed round frame, inner lines, text and (when picturePath is given) a
// stretched picture.
void MakeBusyLabel(CLabelData& doc, const QString& picturePath = QString());
// Writes a small BMP (width x height, a colour gradient) and returns its path.
QString WriteBmp(const QString& dir, const QString& name, int width, int height);
// Writes a JPEG of noise, about bytes long (quality chosen to get near it).
QString WriteNoiseJpeg(const QString& dir, const QString& name, qint64 bytes);
bool WriteText(const QString& path, const QByteArray& bytes);
QByteArray ReadAll(const QString& path);
// Objects in a PDF that are images.
int PdfImageCount(const QByteArray& pdf);
int PdfPageCount(const QByteArray& pdf);

} // namespace sheettest
