// The main window's start: CPU until its first paint, next to a bare
// QMainWindow with a menu bar, a tool bar and a status bar. Each start runs in
// a fresh process (offscreen when there is no display); the runs alternate so
// that a busy machine slows both alike. Prints the medians and their ratio.
// --compare runs the same start with another build of this benchmark.
//
//   bench_window [--runs N] [--compare OTHER-BENCH-WINDOW]
#include "app/MainFrame.h"
#include "app/ShellCommand.h"
#include "app/SleevixApp.h"
#include "bench_clock.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double CpuSeconds()
{
    return BenchClockMs(CLOCK_PROCESS_CPUTIME_ID) / 1e3;
}

// Prints the process's CPU time at the window's first paint, then quits.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QTimer::singleShot(0, qApp, [] {
                std::printf("%.4f\n", CpuSeconds());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    bool m_done = false;
};

int Bare(QApplication& app)
{
    QMainWindow window;
    for (const char* menu : {"&File", "&Edit", "&View", "&Help"}) {
        QMenu* m = window.menuBar()->addMenu(QString::fromLatin1(menu));
        for (int i = 0; i < 6; ++i)
            m->addAction(QStringLiteral("Command %1").arg(i));
    }
    QToolBar* bar = window.addToolBar(QStringLiteral("Main"));
    for (int i = 0; i < 8; ++i)
        bar->addAction(QStringLiteral("Tool %1").arg(i));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    FirstPaint watch;
    window.installEventFilter(&watch);
    window.resize(900, 650);
    window.show();
    return app.exec();
}

int Program(QApplication& app)
{
    CSleevixApp sleevix;
    if (!sleevix.InitInstance(ParseShellCommand({})))
        return 1;
    FirstPaint watch;
    sleevix.GetMainFrame()->installEventFilter(&watch);
    sleevix.GetMainFrame()->ShowAtStart();
    return app.exec();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc == 3 && std::string(argv[1]) == "--child") {
        QApplication app(argc, argv);
        return std::string(argv[2]) == "bare" ? Bare(app) : Program(app);
    }
    int runs = 15;
    QString compare;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::string(argv[i]) == "--compare")
            compare = QString::fromLocal8Bit(argv[i + 1]);
    }
    QCoreApplication core(argc, argv);
    struct Runner {
        const char* name;
        QString program;
        QString mode;
        std::vector<double> cpu;
        int failures = 0;
    };
    std::vector<Runner> runners = {{"bare QMainWindow", QCoreApplication::applicationFilePath(), "bare", {}, 0},
                                   {"sleevix window", QCoreApplication::applicationFilePath(), "program", {}, 0}};
    if (!compare.isEmpty())
        runners.push_back({"compared window", compare, "program", {}, 0});
    // The program's settings go to a folder of its own, not the user's.
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    for (int r = 0; r <= runs; ++r) {
        for (Runner& x : runners) {
            QProcess child;
            child.setProcessEnvironment(env);
            child.start(x.program, {QStringLiteral("--child"), x.mode});
            child.waitForFinished(-1);
            bool ok = false;
            const double cpu = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
            if (!ok || child.exitCode() != 0)
                ++x.failures;
            else if (r > 0) // the first round warms the page cache
                x.cpu.push_back(cpu * 1e3);
        }
    }
    std::printf("window start, CPU ms until the first paint, medians of %d runs:\n", runs);
    const double floor = Median(runners[0].cpu);
    for (const Runner& x : runners) {
        const double m = Median(x.cpu);
        std::printf("%-20s %9.1f ms %7.2fx%s\n", x.name, m, floor > 0 ? m / floor : 0,
                    x.failures ? "  (FAILED runs)" : "");
    }
    return 0;
}
