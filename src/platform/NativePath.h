#pragma once
// File names on Linux are bytes, not text. Qt converts them to QString as UTF-8
// and back, which turns every byte that is not valid UTF-8 into U+FFFD: a file
// named "caf\xe9.slx" could then neither be opened nor written under its name.
// Paths that come from the file system or the command line are therefore kept
// in QString with each such byte stored as the lone surrogate U+DC80 + byte
// (valid UTF-8 decodes as usual), and files are opened through these helpers,
// which give the system the original bytes back.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/types.h>

// Bytes from the file system or argv to a path string (lossless).
QString PathFromNative(const QByteArray& bytes);
// The bytes the file system knows the path by. Inverse of PathFromNative.
QByteArray NativePath(const QString& path);
// The path for messages: native separators, undecodable bytes shown as U+FFFD.
QString DisplayPath(const QString& path);

// The program's arguments after the program name, each decoded as PathFromNative
// does (QCoreApplication::arguments() would replace undecodable bytes).
QStringList NativeArguments(int argc, char** argv);
// An argument that is text rather than a file name, decoded as UTF-8 the usual way.
QString TextFromArgument(const QString& argument);

// open(2) on the path's bytes, close-on-exec, retried on EINTR. Returns the
// descriptor or -1 with errno set.
int OpenNative(const QString& path, int flags, mode_t mode = 0);
// The same on the bytes NativePath gave, for a caller that needs them too.
int OpenNativeBytes(const QByteArray& name, int flags, mode_t mode = 0);

// The system's text for an errno value; safe on any thread.
QString ErrnoText(int error);

// Reads a whole regular file into bytes, refusing anything else (a FIFO or a
// device would block or never end) and anything larger than maxSize. On
// failure returns false and sets *tooLarge when the size was the reason.
bool ReadRegularFile(const QString& path, qint64 maxSize, QByteArray& bytes, bool* tooLarge = nullptr);
bool ReadRegularFileBytes(const QByteArray& name, qint64 maxSize, QByteArray& bytes, bool* tooLarge = nullptr);
