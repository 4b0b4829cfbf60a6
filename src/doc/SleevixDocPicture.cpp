// The members of CSleevixDoc that read the label's picture. They are kept out
// of SleevixDoc.cpp because only they need the picture decoders (QtGui): the
// document tools that only read and write fields link QtCore alone.
#include "doc/SleevixDoc.h"

void CSleevixDoc::LoadPicture()
{
    m_data.m_picture.Load(m_data.m_picture.GetPath());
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
    // Opening applies the label's type once, here: the program, export, print
    // and sheets all show a file as opened. An empty file changes nothing.
    if (!bytes.isEmpty()) {
        LoadPicture();
        ::ApplyLabelType(m_data, LabelTypeApply::Opened);
    }
    OpenedFile(path);
    return true;
}
