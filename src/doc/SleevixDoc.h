#pragma once
// One label design: its fields, its undo history and its file.
//
// The fields are read through Data() and changed only through Edit(), the one
// writer of a design: it applies the label-type rule, records the undo step and
// tells the listeners which fields changed (edited), so that each redraws only
// what it must. Loading, New and ResetTo replace the whole design and are no
// edits. "Modified" is the history's saved position alone.
#include "doc/EditHistory.h"
#include "doc/LabelData.h"
#include "doc/LabelTypes.h"

#include <QObject>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class QIODevice;

class CSleevixDoc : public QObject {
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
    // taken relative to the file's folder. ReadFile opens the label as the
    // program shows it: the picture read and the label type applied
    // (LabelTypeApply::Opened).
    // Messages: "Failed to open document.", "Unexpected file format.", and for saving
    // a message naming the file.
    bool ReadFile(const QString& path, QString* error);
    // The fields as the file stores them: no picture read, no label type applied.
    bool ReadFileFields(const QString& path, QString* error);
    bool WriteFile(const QString& path, QString* error) const;
    // The bytes of a document file, refusing what cannot be one (not a regular
    // file, or absurdly large) with the messages above.
    static bool ReadFileBytes(const QString& path, QByteArray& bytes, QString* error);

    // The design as one value.
    const CLabelData& Data() const { return m_data; }

    // The one edit call. change is given a copy of the fields to change; then,
    // when the label type changed, the type is applied as choosing it does (see
    // LabelTypes.h), the result becomes an undo step (none when only the zoom
    // changed) and edited() names the fields that changed. Nothing happens when
    // nothing changed. Typing into one field passes a key naming it, so that
    // the keystrokes make one step (see CEditHistory::Record). Returns the
    // fields that changed.
    LabelFields Edit(const std::function<void(CLabelData&)>& change, const QString& mergeKey = QString());
    // The printer's resolution, taken by the label view when it is set up: how
    // this machine prints, not a change of the design, so no undo step and the
    // modified state stays as it is.
    void SetPrinterResolution(std::int32_t dpiX, std::int32_t dpiY);
    // Starts afresh from design, as New does from the defaults: its fields as
    // given, no undo step, unmodified; the path is kept.
    void ResetTo(CLabelData design);

    // The label size the program uses for this document (see AppliedLabelSize).
    bool GetAppliedLabelSize(std::int32_t& width, std::int32_t& height) const;
    // The field being typed into lost focus: the next edit is a step of its own.
    void EndEditMerge() { m_history.EndMerge(); }

    // Undo and redo restore every field but the zoom and announce it with
    // restored() and then edited(). False when there is nothing to undo / redo.
    bool Undo();
    bool Redo();
    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }
    // Forgets every step; the design as it is now is the start (and saved) state.
    // New, Open and ResetTo do this themselves.
    void ClearHistory();
    CEditHistory& History() { return m_history; }
    const CEditHistory& History() const { return m_history; }

    // Framework-style bookkeeping.
    QString GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path) { m_strPathName = path; }
    QString GetTitle() const; // file name, or "Untitled"
    // Whether the design differs from its saved state: the history is not at
    // the position that was last saved (or reset to).
    bool IsModified() const { return !m_history.IsAtSavedState(); }
    // The design is now what its file holds: undo comes back to this state
    // unmodified.
    void MarkSaved() { m_history.MarkSaved(); }

    // Largest file we accept as a document; real ones are a few hundred bytes.
    static constexpr qsizetype kMaxFileSize = 64 * 1024 * 1024;

private:
    // After undo or redo replaced the fields: the announcements.
    bool Restored(const CLabelData& before);

signals:
    // The fields in which changed (for undo and redo, every field that differs).
    void edited(LabelFields which);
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

    CLabelData m_data;
    QString m_strPathName;
    CEditHistory m_history;
};
