#pragma once
// Icon 154: an open yellow folder, 32 x 32, drawn in code. The Image page's
// folder button shows it.
#include <QIcon>
#include <QImage>

enum : int { IDI_FOLDER_OPEN = 154 };

// The picture (32 x 32, premultiplied ARGB).
QImage FolderIconImage();
QIcon FolderIcon();
