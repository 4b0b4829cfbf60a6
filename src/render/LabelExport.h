#pragma once
// Writes the label as printed (true size, zoom 1, no shadow) to a file whose
// format follows its extension: .png at dpi (the canvas is the label outline
// plus the frame pen, transparent around the label), or .pdf / .svg as vector
// pages the size of the label. The file is replaced atomically; on failure the
// old file is untouched, false is returned and *error says why.
#include <QString>

class CSleevixDoc;

bool ExportLabel(const CSleevixDoc& doc, const QString& outPath, int dpi, QString* error);
