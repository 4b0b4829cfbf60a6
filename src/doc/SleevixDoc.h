#pragma once
// One label design: its fields (CLabelData, public, written directly by the
// pages and view commands and read by the renderer on every paint) plus the
// file bookkeeping of path and modified flag.
#include "doc/EditHistory.h"
#include "doc/LabelData.h"
#include "doc/LabelTypes.h"

#include <QObject>

#include <QByteArray>
#include <QString>
#include <cstdint>

class QIODevice;

class CSleevixDoc : public QObject, public CLabelData {
    Q_OBJECT
public:
    CSleevixDoc();
    CSleevixDoc(const CSleevixDoc&) = delete;
    CSleevixDoc& operator=(const CSleevixDoc&) = delete;

    // Resets every field to the new-document defaults (the picture is kept), clears
    // the path and the modified flag. Always succeeds.
    bool OnNewDocument();

    // Reads the .slx format from bytes into this document. On failure returns false,
    // sets *error to the user-visible message and leaves this document unchanged:
    // the whole file is read before any field is taken, and the picture is loaded
    // from the stored path only then. Empty input is "no change" and succeeds.
    bool Load(const QByteArray& bytes, QString* error);
    // As Load, but the picture is not read: its path is only remembered, as after
    // a failed load. For tools that inspect or rewrite fields. A relative picture
    // path is resolved against baseDir when that is given.
    bool LoadFields(const QByteArray& bytes, QString* error, const QString& baseDir = QString());
    // The .slx bytes of this document, or of any label.
    QByteArray Save() const { return Save(Data()); }
    static QByteArray Save(const CLabelData& label);

    // File helpers used by the shell and the command line: read the whole file and
    // take its fields only on success (then the path name is set and the modified
    // flag cleared); write atomically. A relative picture path in the file is
    // taken relative to the file's folder.
    // Messages: "Failed to open document.", "Unexpected file format.", and for saving
    // a message naming the file.
    bool ReadFile(const QString& path, QString* error);
    // As ReadFile without reading the picture (see LoadFields).
    bool ReadFileFields(const QString& path, QString* error);
    bool WriteFile(const QString& path, QString* error) const;
    // The bytes of a document file, refusing what cannot be one (not a regular
    // file, or absurdly large) with the messages above.
    static bool ReadFileBytes(const QString& path, QByteArray& bytes, QString* error);

    // The design as one value, for snapshots and comparison.
    CLabelData& Data() { return *this; }
    const CLabelData& Data() const { return *this; }
    // Copies every field from other; the picture is shared, not read again.
    void CopyFieldsFrom(const CSleevixDoc& other) { Data() = other.Data(); }

    // Applies the label type table, as choosing the type does: the preset size
    // and, for every type but the floppy label, no inner lines. For a document
    // just opened a "Create Your Own" size and inner lines read from its file's
    // extension block are kept. False, and nothing changed, when the type is
    // outside the table.
    bool ApplyLabelType(bool opened);

    // The label size the program uses after opening this document: the preset of
    // its type, or for "Create Your Own" the size stored with the file. False (and
    // the current fields) when the type is outside the table.
    bool GetAppliedLabelSize(std::int32_t& width, std::int32_t& height) const;

    // Every edit of the fields ends here: the change becomes an undo step (none
    // when only the zoom changed), and whoever follows the document (the label
    // view, the pages) is told that the design changed. Typing into one field
    // passes a key naming it, so that the keystrokes make one step (see
    // CEditHistory::Record). New and Open are not edits; after them each view is
    // initialised again.
    void DocumentEdited(const QString& mergeKey = QString());
    // The field being typed into lost focus: the next edit is a step of its own.
    void EndEditMerge() { m_history.EndMerge(); }

    // Undo and redo restore every field but the zoom, set the modified flag by
    // whether the design is back at its saved state, and announce it with
    // restored() and then edited(). False when there is nothing to undo / redo.
    bool Undo();
    bool Redo();
    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }
    // Forgets every step; the design as it is now is the start (and saved) state.
    // New and Open do this themselves; the window calls it again once its views
    // have finished setting the document up.
    void ClearHistory();
    CEditHistory& History() { return m_history; }
    const CEditHistory& History() const { return m_history; }

    // Framework-style bookkeeping.
    QString GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path) { m_strPathName = path; }
    QString GetTitle() const; // file name, or "Untitled"
    bool IsModified() const { return m_bModified; }
    // Clearing the flag says the design is now what its file holds: undo comes
    // back to this state unmodified.
    void SetModifiedFlag(bool modified = true);

    // Largest file we accept as a document; real ones are a few hundred bytes.
    static constexpr qsizetype kMaxFileSize = 64 * 1024 * 1024;

private:
    // After undo or redo replaced the fields: the flag and the announcements.
    bool Restored();

signals:
    void edited();
    // Undo or redo replaced the fields: views show them all again.
    void restored();
    // What can be undone or redone may have changed.
    void historyChanged();

private:
    void SetDefaults();
    // The fields of bytes, with the picture's path resolved against baseDir but
    // the picture not read; see Load.
    bool LoadImpl(const QByteArray& bytes, const QString& baseDir, QString* error);
    // ReadFile and ReadFileFields: the bytes and fields of path; the caller
    // loads the picture (or not) and then calls OpenedFile.
    bool ReadFileFieldsImpl(const QString& path, QByteArray& bytes, QString* error);
    void OpenedFile(const QString& path);
    // Reads the picture whose path the fields hold. Defined apart from the
    // fields' code (SleevixDocPicture.cpp): only it needs the picture decoders,
    // which the QtCore-only document tools leave out.
    void LoadPicture();

    QString m_strPathName;
    bool m_bModified = false;
    CEditHistory m_history;
};
