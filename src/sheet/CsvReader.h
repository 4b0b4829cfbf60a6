#pragma once
// Reads tables as spreadsheets write them (RFC 4180): fields separated by a
// comma, semicolon or tab (whichever the first record holds most of, outside
// quotes; a comma when it holds none), records
// by CR LF or LF, fields in double quotes may hold commas, quotes (doubled) and
// line breaks. The text is UTF-8, with or without a byte order mark; input that
// is not is read as Windows-1252, as older spreadsheets write it. Input is
// untrusted: the reader streams it in small blocks and stops with a message
// naming the line the faulty record starts on or at the first record beyond its limits,
// so memory stays bounded whatever the input.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

struct CsvLimits {
    qsizetype maxFieldBytes = 64 * 1024;
    qsizetype maxRecordBytes = 1024 * 1024;
    int maxFields = 1024;
};

class CsvReader {
public:
    enum class Status { Record, End, Error };

    // in must be open for reading and outlive the reader.
    explicit CsvReader(QIODevice& in, CsvLimits limits = CsvLimits());

    // The next record's fields. Lines that are wholly empty are skipped.
    // After End or Error every further call returns the same.
    Status Next(QStringList& fields);

    // Why the last call returned Error, naming the line.
    QString ErrorString() const { return m_error; }
    // The line the last record started on (1-based).
    qint64 RecordLine() const { return m_recordLine; }
    // The separator found in the first record.
    char Separator() const { return m_separator; }
    // The input is not UTF-8 and is read as Windows-1252 (known after the first
    // call for input that can seek, else from the first field that isn't UTF-8).
    bool ReadsWindows1252() const { return m_windows1252; }

private:
    bool Fill(); // more input into m_buf; false at the end of input
    int Peek();  // next byte or -1 at the end
    Status Fail(const QString& message);
    bool EndField(QStringList& fields, QByteArray& field);
    char FindSeparator(); // from the record at m_pos, which stays unread

    QIODevice& m_in;
    CsvLimits m_limits;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_started = false;
    char m_separator = 0; // found at the first record
    bool m_windows1252 = false;
    Status m_final = Status::Record; // End or Error once reached
    qint64 m_line = 1;
    qint64 m_recordLine = 1;
    qsizetype m_recordBytes = 0;
    QString m_error;
};

// True when bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points beyond U+10FFFF).
bool IsValidUtf8(const char* data, qsizetype size);
