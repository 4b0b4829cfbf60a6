// The whole program, started the way a test needs it: settings in a private
// folder, empty at the start; message boxes and file dialogs answered by the
// test instead of shown, and every message kept.
#pragma once

#include "app/MainFrame.h"
#include "app/ShellCommand.h"
#include "app/ShellDialogs.h"
#include "app/SleevixApp.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

struct Message {
    QString text;
    shell::MsgKind kind;
};

class TestProgram {
public:
    TestProgram();
    ~TestProgram();
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;

    // Starts the program with the command; a start that fails is a test failure
    // (wrap the call in ASSERT_NO_FATAL_FAILURE to stop there).
    void Start(const ShellCommand& command = {});
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir; // the test's own files
    std::vector<Message> messages;
    shell::Answer answer = shell::Answer::Ok;       // every message box's answer...
    std::optional<shell::Answer> saveChangesAnswer; // ...but "Save changes?", when set
    QString openPath;                               // what the Open dialog returns (empty: cancelled)
    QString saveAs;                                 // what the Save As dialog returns
    QStringList suggestedPaths;                     // what the Save As dialog was offered
    std::unique_ptr<CSleevixApp> app;
    CMainFrame* frame = nullptr;
};

// A test fixture of the whole program; tests call Start() when they are ready.
class AppFixture : public ::testing::Test, public TestProgram { };
