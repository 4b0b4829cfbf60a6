#pragma once
// The shell's message boxes and file dialogs, behind hooks that tests replace.
#include <QString>
#include <functional>

class QFileDialog;

class QWidget;

namespace shell {

enum class MsgKind { Information, Warning, Error, SaveChanges, Question };
enum class Answer { Ok, Save, DontSave, Cancel };

// A message box titled "Sleevix". Information, Warning and Error show OK only;
// SaveChanges shows Save, Don't Save and Cancel; Question shows Yes (Ok) and No
// (Cancel).
Answer MessageBox(QWidget* parent, const QString& text, MsgKind kind);
// "Open" and "Save As" file dialogs for .slx files; an empty string on cancel.
QString GetOpenFileName(QWidget* parent, const QString& directory);
// Gives an Open or Save dialog a size at which its columns show whole.
void FitFileDialog(QFileDialog& dialog);
QString GetSaveFileName(QWidget* parent, const QString& suggestedPath);

struct DialogHooks {
    std::function<Answer(QWidget*, const QString&, MsgKind)> messageBox;
    std::function<QString(QWidget*, const QString&)> getOpenFileName;
    std::function<QString(QWidget*, const QString&)> getSaveFileName;
};
// Replaces the dialogs (empty members keep the real ones); returns the old hooks.
DialogHooks SetDialogHooks(DialogHooks hooks);

} // namespace shell
