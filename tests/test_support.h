#pragma once
// Helpers that tests in several folders share. test_support.cpp is compiled into
// every folder's support library, so these are there in every test program.
#include <QByteArray>
#include <QString>

// The bytes of the file at path as they are on disk now, or "<unreadable>".
QByteArray ReadDirect(const QString& path);
