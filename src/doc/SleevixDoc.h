#pragma once
// One label design: plain data with public fields that the pages and view
// commands write directly and the renderer reads on every paint.
#include "pictures/Picture.h"
#include "platform/WinTypes.h"

#include <QString>
#include <cstdint>

class CSleevixView;
class QIODevice;

struct LabelTypeInfo {
    const char* name;
    std::int32_t width;  // 0.1 mm
    std::int32_t height; // 0.1 mm
    bool resetsLineCount;
};
// The five label types in list order ("Floppy Disk" ... "Create Your Own").
extern const LabelTypeInfo kLabelTypes[5];
constexpr int kLabelTypeCustom = 4;

class CSleevixDoc {
public:
    CSleevixDoc();
    CSleevixDoc(const CSleevixDoc&) = delete;
    CSleevixDoc& operator=(const CSleevixDoc&) = delete;

    // Resets every field to the new-document defaults (the picture is kept), clears
    // the path and the modified flag. Always succeeds.
    bool OnNewDocument();

    // Reads the .slx format from bytes into this document. On failure returns false,
    // sets *error to the user-visible message and leaves this document unchanged
    // (the caller reads into a fresh document; see CSleevixDoc::ReadFile).
    bool Load(const QByteArray& bytes, QString* error);
    // The .slx bytes of this document.
    QByteArray Save() const;

    // File helpers used by the shell and the command line: read into a fresh
    // document and take its fields only on success; write atomically.
    // Messages: "Failed to open document.", "Unexpected file format.", and for saving
    // a message naming the file.
    bool ReadFile(const QString& path, QString* error);
    bool WriteFile(const QString& path, QString* error) const;

    // Copies every field (and reloads the picture from the other's path) from other.
    void CopyFieldsFrom(const CSleevixDoc& other);

    CSleevixView* GetLabelView() const { return m_pLabelView; }
    void SetLabelView(CSleevixView* view) { m_pLabelView = view; }

    // Framework-style bookkeeping.
    QString GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path) { m_strPathName = path; }
    QString GetTitle() const; // file name, or "Untitled"
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    // Fields, in declaration order.
    CPicture m_picture;
    bool m_bWin9x = false;
    std::int32_t m_nLineStyle = PS_SOLID;
    std::int32_t m_nLineCount = 3;
    std::uint32_t m_nTextAlign = DT_LEFT;
    LOGFONT m_logFont;
    COLORREF m_crText = 0;
    QString m_strText;
    std::int32_t m_nPrinterDpiX = 0;
    std::int32_t m_nPrinterDpiY = 0;
    double m_dZoom = 1.0;
    COLORREF m_crFrame = 0;
    COLORREF m_crFill = RGB(255, 255, 255);
    COLORREF m_crInner = RGB(255, 255, 255);
    std::int32_t m_bSolidFill = 1;
    std::int32_t m_nLabelHeight = 500;
    std::int32_t m_nLabelWidth = 700;
    std::int32_t m_nHatchStyle = HS_HORIZONTAL;
    std::int32_t m_nImageMode = 3;
    std::int32_t m_nShadowOffset = 30;
    std::int32_t m_nFrameWidth = 1;
    std::int32_t m_bRoundFrame = 1;
    std::int32_t m_nLabelType = 0;

    // True when the last Load found a valid "Create Your Own" size trailer; the
    // Label page then keeps m_nLabelWidth / m_nLabelHeight instead of 50 x 50 mm.
    bool m_bCustomSizeFromFile = false;

private:
    void SetDefaults();

    CSleevixView* m_pLabelView = nullptr;
    QString m_strPathName;
    bool m_bModified = false;
};
