// The README's command lines are run as a new user would type them after
// building, so that the instructions cannot drift from the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const QString kSourceDir = QStringLiteral(SLEEVIX_SOURCE_DIR);
const QString kProgram = QStringLiteral(SLEEVIX_PROGRAM);
// Where the README says the release build puts the program.
const QString kReadmeProgram = QStringLiteral("build/release/src/app/sleevix");

QString ReadText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The lines of the README's indented code blocks, with continuation lines
// ("\" at the end) joined.
QStringList CodeLines(const QString& markdown)
{
    QStringList lines;
    QString pending;
    for (const QString& raw : markdown.split(QLatin1Char('\n'))) {
        if (!raw.startsWith(QLatin1String("    ")))
            continue;
        // A description follows a command after a run of spaces.
        static const QRegularExpression description(QStringLiteral("\\s{2,}.*$"));
        QString line = raw.trimmed();
        line.remove(description);
        if (line.isEmpty())
            continue;
        if (line.endsWith(QLatin1Char('\\'))) {
            pending += line.chopped(1).trimmed() + QLatin1Char(' ');
            continue;
        }
        lines << pending + line;
        pending.clear();
    }
    return lines;
}

QStringList ProgramCommands(const QStringList& lines)
{
    QStringList commands;
    for (const QString& line : lines)
        if (line.startsWith(kReadmeProgram + QLatin1Char(' ')))
            commands << line;
    return commands;
}

struct RunResult {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The words of a README line, as a shell splits them: at blanks, except
// inside double quotes (which are not part of the word).
QStringList ShellWords(const QString& line)
{
    QStringList words;
    QString word;
    bool quoted = false, inWord = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

// Runs one README line (simple words, or words in double quotes, as the README
// writes them) in dir, with the README's program path standing for the program
// of this build.
RunResult RunLine(const QString& line, const QString& dir)
{
    QStringList words = ShellWords(line);
    words.removeFirst();
    QProcess process;
    process.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A new user's shell: no display needed for the headless commands.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(kProgram, words);
    RunResult r;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return r;
    }
    r.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

// The file a command writes: the word after --export or --save.
QString OutputOf(const QString& line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i + 1 < words.size(); ++i)
        if (words[i] == QLatin1String("--export") || words[i] == QLatin1String("--save"))
            return words[i + 1];
    return {};
}

class Readme : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_text = ReadText(kSourceDir + QStringLiteral("/README.md"));
        ASSERT_FALSE(m_text.isEmpty());
        m_lines = CodeLines(m_text);
    }
    QString m_text;
    QStringList m_lines;
};

TEST(ReadmeParsing, CodeLinesJoinContinuationsAndSkipProse)
{
    const QString md =
        QStringLiteral("Intro text\n\n    first --a   what it does\n    X=1 \\\n      second b\nnot code\n");
    EXPECT_EQ(CodeLines(md), (QStringList{"first --a", "X=1 second b"}));
    EXPECT_EQ(OutputOf(QStringLiteral("p --export out.png in.slx")), QStringLiteral("out.png"));
    EXPECT_EQ(ShellWords(QStringLiteral("p  --stock \"A B-1\" \"\" x")),
              (QStringList{"p", "--stock", "A B-1", "", "x"}));
    EXPECT_EQ(OutputOf(QStringLiteral("p --info in.slx")), QString());
}

TEST_F(Readme, ProgramPathIsWhereTheReleaseBuildPutsIt)
{
    // In the release preset's build tree the README's path is this build's program.
    const QString releaseDir = QDir(kSourceDir).absoluteFilePath(QStringLiteral("build/release"));
    if (QFileInfo(QStringLiteral(SLEEVIX_BINARY_DIR)).canonicalFilePath() != QFileInfo(releaseDir).canonicalFilePath())
        GTEST_SKIP() << "not the release build tree";
    EXPECT_EQ(QFileInfo(QDir(kSourceDir).absoluteFilePath(kReadmeProgram)).canonicalFilePath(),
              QFileInfo(kProgram).canonicalFilePath());
}

TEST_F(Readme, EveryProgramExampleRunsAndWritesItsOutput)
{
    const QStringList commands = ProgramCommands(m_lines);
    ASSERT_FALSE(commands.isEmpty()) << "the README shows no example of the program";
    for (const QString& line : commands) {
        SCOPED_TRACE(line.toStdString());
        // A fresh directory that has the repository's examples where the README
        // expects them, as in a checkout.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::link(kSourceDir + QStringLiteral("/examples"), dir.filePath(QStringLiteral("examples"))));
        const RunResult r = RunLine(line, dir.path());
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        const QString output = OutputOf(line);
        if (!output.isEmpty()) {
            EXPECT_GT(QFileInfo(dir.filePath(output)).size(), 0) << output.toStdString();
        } else if (line.contains(QLatin1String("--info"))) {
            QJsonParseError error;
            QJsonDocument::fromJson(r.out, &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
        }
    }
}

TEST_F(Readme, EveryRepositoryPathInTheCommandsExists)
{
    // Paths into the checkout (scripts, examples, fuzz corpora), without a
    // ":COPIES" count; build output, placeholders and scratch paths are not in
    // the repository.
    static const QRegularExpression pathWord(
        QStringLiteral("^(?:[A-Z_]+=)?((?:scripts|examples|tests|data|bench)/[^\\s:]+)(?::\\d+)?$"));
    int checked = 0;
    for (const QString& line : std::as_const(m_lines)) {
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString bare = word.section(QLatin1Char('='), -1);
            const QRegularExpressionMatch m = pathWord.match(bare);
            if (!m.hasMatch())
                continue;
            ++checked;
            EXPECT_TRUE(QFileInfo::exists(kSourceDir + QLatin1Char('/') + m.captured(1)))
                << m.captured(1).toStdString() << " in: " << line.toStdString();
        }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(Readme, ScriptsAreExecutableAndPresetsExist)
{
    const QString presets = ReadText(kSourceDir + QStringLiteral("/CMakePresets.json"));
    ASSERT_FALSE(presets.isEmpty());
    int scripts = 0;
    for (const QString& line : std::as_const(m_lines)) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty() || !words[0].startsWith(QLatin1String("scripts/")))
            continue;
        ++scripts;
        EXPECT_TRUE(QFileInfo(kSourceDir + QLatin1Char('/') + words[0]).isExecutable()) << words[0].toStdString();
        // A preset named on the line ("asan", or "[release|debug]") is one CMake knows.
        for (int i = 1; i < words.size(); ++i) {
            QString arg = words[i];
            if (arg.startsWith(QLatin1Char('[')) && arg.endsWith(QLatin1Char(']')))
                arg = arg.mid(1, arg.size() - 2);
            if (arg.contains(QLatin1Char('.')) || arg.startsWith(QLatin1Char('#')))
                continue; // FILE.slx and the like
            for (const QString& preset : arg.split(QLatin1Char('|')))
                EXPECT_TRUE(presets.contains(QStringLiteral("\"name\": \"%1\"").arg(preset)))
                    << preset.toStdString() << " in: " << line.toStdString();
        }
    }
    EXPECT_GT(scripts, 0);
}

} // namespace
