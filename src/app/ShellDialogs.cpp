#include "app/ShellDialogs.h"

#include "res/Commands.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace shell {
namespace {

DialogHooks& Hooks()
{
    static DialogHooks hooks;
    return hooks;
}

QString Filters()
{
    return QStringLiteral("%1;;%2").arg(QLatin1String(shelltext::kFilter), QLatin1String(shelltext::kAllFilesFilter));
}

} // namespace

DialogHooks SetDialogHooks(DialogHooks hooks)
{
    DialogHooks old = Hooks();
    Hooks() = std::move(hooks);
    return old;
}

Answer MessageBox(QWidget* parent, const QString& text, MsgKind kind)
{
    if (Hooks().messageBox)
        return Hooks().messageBox(parent, text, kind);
    QMessageBox box(parent);
    box.setWindowTitle(QLatin1String(shelltext::kAppName));
    box.setText(text);
    switch (kind) {
    case MsgKind::Information:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return Answer::Ok;
    case MsgKind::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return Answer::Ok;
    case MsgKind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return Answer::Ok;
    case MsgKind::Question:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? Answer::Ok : Answer::Cancel;
    case MsgKind::SaveChanges:
        break;
    }
    box.setIcon(QMessageBox::Warning);
    QPushButton* save = box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QPushButton* dontSave = box.addButton(QStringLiteral("Do&n't Save"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return Answer::Save;
    if (box.clickedButton() == dontSave)
        return Answer::DontSave;
    return Answer::Cancel;
}

void FitFileDialog(QFileDialog& dialog)
{
    // Room for the name, size, type and date columns in the dialog's font,
    // within most of the screen.
    const QFontMetrics fm(dialog.font());
    QSize wanted(fm.averageCharWidth() * 110, fm.height() * 32);
    if (const QScreen* screen = dialog.screen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dialog.resize(wanted.expandedTo(dialog.minimumSizeHint()));
}

QString GetOpenFileName(QWidget* parent, const QString& directory)
{
    if (Hooks().getOpenFileName)
        return Hooks().getOpenFileName(parent, directory);
    QFileDialog dialog(parent, QStringLiteral("Open"), directory, Filters());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    FitFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString GetSaveFileName(QWidget* parent, const QString& suggestedPath)
{
    if (Hooks().getSaveFileName)
        return Hooks().getSaveFileName(parent, suggestedPath);
    QFileDialog dialog(parent, QStringLiteral("Save As"), suggestedPath, Filters());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("slx"));
    FitFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace shell
