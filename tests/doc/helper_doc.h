#pragma once
// Shared fixtures for the document tests.
#include "doc/SleevixDoc.h"

#include <QByteArray>
#include <QString>

// Sets every stored field of doc to a value different from its default.
void FillWithNonDefaults(CSleevixDoc& doc);

// Writes a small valid BMP picture of w x h pixels to path.
bool WriteTestPicture(const QString& path, int w, int h);
