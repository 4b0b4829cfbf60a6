// The members of CSleevixDoc that read the label's picture. They are kept out
// of SleevixDoc.cpp because only they need the picture decoders (QtGui): the
// document tools that only read and write fields link QtCore alone.
#include "doc/SleevixDoc.h"

void CSleevixDoc::LoadPicture()
{
    m_picture.Load(m_picture.GetPath());
}

bool CSleevixDoc::Load(const QByteArray& bytes, QString* error)
{
    if (!LoadImpl(bytes, QString(), error))
        return false;
    // Empty input changed nothing, not even the picture.
    if (!bytes.isEmpty())
        LoadPicture();
    return true;
}

bool CSleevixDoc::ReadFile(const QString& path, QString* error)
{
    QByteArray bytes;
    if (!ReadFileFieldsImpl(path, bytes, error))
        return false;
    if (!bytes.isEmpty())
        LoadPicture();
    OpenedFile(path);
    return true;
}
