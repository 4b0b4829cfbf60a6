#include "helper_app.h"

#include <QSettings>

namespace {

// One settings folder for the whole test program, so that a test without a
// TestProgram that runs after one still writes nowhere but there.
void UsePrivateSettings()
{
    static QTemporaryDir settings;
    static const bool set = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        return true;
    }();
    (void)set;
    QSettings s(QStringLiteral("Brantel/Quorvane"), QStringLiteral("Sleevix"));
    s.clear();
    s.sync();
}

} // namespace

TestProgram::TestProgram()
{
    UsePrivateSettings();
    shell::DialogHooks hooks;
    hooks.messageBox = [this](QWidget*, const QString& text, shell::MsgKind kind) {
        messages.push_back({text, kind});
        if (kind == shell::MsgKind::SaveChanges && saveChangesAnswer)
            return *saveChangesAnswer;
        return answer;
    };
    hooks.getSaveFileName = [this](QWidget*, const QString& suggested) {
        suggestedPaths.append(suggested);
        return saveAs;
    };
    hooks.getOpenFileName = [this](QWidget*, const QString&) { return openPath; };
    shell::SetDialogHooks(hooks);
}

TestProgram::~TestProgram()
{
    app.reset();
    shell::SetDialogHooks({});
}

void TestProgram::Start(const ShellCommand& command)
{
    app = std::make_unique<CSleevixApp>();
    ASSERT_TRUE(app->InitInstance(command));
    frame = app->GetMainFrame();
}
