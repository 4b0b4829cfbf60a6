#pragma once
// Reading the labels of a sheet: a document file as the program shows it
// after opening (the size of its type applied), and the "FILE.slx:COPIES"
// form of the command line.
#include <QString>

struct CLabelData;

namespace sheet {

// Most copies of one label on one sheet job.
constexpr int kMaxCopies = 10000;

// Reads path into label, picture included, and applies what opening it in
// the program applies. False with *error naming the file.
bool LoadLabelDocument(const QString& path, CLabelData& label, QString* error);

// Splits "FILE.slx:COPIES". A trailing ":N" with N all digits (or signed) is
// the copy count; anything else is part of the file name. False with *error
// for a count outside 0..kMaxCopies.
bool ParseLabelArgument(const QString& arg, QString* path, int* copies, QString* error);

} // namespace sheet
