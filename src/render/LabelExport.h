#pragma once
// Writes the label as printed (true size, zoom 1, no shadow) to a file whose
// format follows its extension: .png at dpi (transparent around the label), or
// .pdf / .svg as vector pages. In each the page is the label outline plus the
// part of the frame pen outside it, so the whole frame shows and no more. The file is replaced atomically; on failure the
// old file is untouched, false is returned and *error says why. A PDF or SVG
// carries title (the document's title: its file name, or "Untitled").
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

struct CLabelData;

bool ExportLabel(const CLabelData& doc, const QString& outPath, int dpi, QString* error,
                 const QString& title = QStringLiteral("Untitled"));

// PNG export, in bands of bandRows rows (0: bands of about 32 MB). The file is
// made and written band by band, so memory does not grow with the picture.
bool ExportLabelPng(const CLabelData& doc, const QString& outPath, int dpi, int bandRows, QString* error);
// Half the canvas a label is drawn on alone at dpi, along one axis of the given
// size (0.1 mm), without the centre pixel: half the outline plus the part of
// the frame pen outside it, the pen's part at most the label's own half size.
// A half pixel when the pen's width is even: the canvas is then even too.
double LabelCanvasHalfExtent(std::int32_t size, std::int32_t frameWidth, int dpi);
// The PNG canvas at dpi, in pixels; empty, with *error set, when dpi is out of
// range or the picture would be too large.
QSize ExportPngSize(const CLabelData& doc, int dpi, QString* error);
// Draws rows [top, top + band height) of the PNG canvas into band, a
// Format_ARGB32_Premultiplied image as wide as the canvas (transparent around the label).
void RenderLabelBand(const CLabelData& doc, int dpi, QSize canvas, int top, QImage& band);
