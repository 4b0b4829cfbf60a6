// The Text page with a long text: how long one typed character takes (the text
// box, the label and the view's next paint), and what a paste of 64 MiB costs.
// Wall and window-thread CPU time per key (median), peak memory growth.
//
//   bench_text_page [--keys N] [--line CHARS]...
//
// Each --line adds a run typing at the end of a text of one line of CHARS.
#include "bench_clock.h"
#include "doc/SleevixDoc.h"
#include "pages/LabelTextFrm.h"
#include "view/SleevixView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

double ClockMs(clockid_t clock)
{
    return BenchClockMs(clock);
}

long PeakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
    QCoreApplication::processEvents(); // the view's paint
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    int keys = 20;
    std::vector<qsizetype> lineLengths;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--keys") && i + 1 < argc)
            keys = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--line") && i + 1 < argc)
            lineLengths.push_back(std::max(1LL, std::atoll(argv[++i])));
    }

    const qsizetype chars = CLabelTextFrm::kMaxEditChars - keys - 16;
    QString lines;
    while (lines.size() < chars)
        lines += QStringLiteral("Track %1: a song title of an ordinary length\n").arg(lines.size());
    lines.truncate(chars);
    std::vector<std::pair<QString, QString>> runs = {
        {QStringLiteral("256 K characters in lines"), lines},
        {QStringLiteral("256 K in one line"), QString(chars, QLatin1Char('w'))}};
    for (qsizetype n : lineLengths)
        runs.emplace_back(QStringLiteral("one line of %1").arg(n), QString(n, QLatin1Char('w')));

    std::printf("%-32s %10s %10s %10s\n", "typing into", "wall ms", "cpu ms", "editable");
    for (const auto& [name, text] : runs) {
        CSleevixDoc doc;
        doc.OnNewDocument();
        doc.Edit([&text](CLabelData& d) { d.m_strText = text; });
        QMainWindow frame;
        auto* split = new QSplitter(&frame);
        auto* page = new CLabelTextFrm(&doc, split);
        auto* view = new CSleevixView(&doc, split);
        page->SetLabelView(view);
        frame.setCentralWidget(split);
        frame.resize(1200, 800);
        frame.show();
        page->OnInitialUpdate();
        QCoreApplication::processEvents();
        page->m_editText->setFocus();
        Key(page->m_editText, Qt::Key_End, Qt::ControlModifier);
        std::vector<double> wall, cpu;
        for (int k = 0; k < keys; ++k) {
            const double w = ClockMs(CLOCK_MONOTONIC), c = ClockMs(CLOCK_THREAD_CPUTIME_ID);
            Key(page->m_editText, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            wall.push_back(ClockMs(CLOCK_MONOTONIC) - w);
            cpu.push_back(ClockMs(CLOCK_THREAD_CPUTIME_ID) - c);
        }
        std::printf("%-32s %10.1f %10.1f %10s\n", qPrintable(name), Median(wall), Median(cpu),
                    page->m_editText->isReadOnly() ? "no" : "yes");
        std::fflush(stdout);
    }

    // A paste of 64 MiB into a short text.
    CSleevixDoc doc;
    doc.OnNewDocument();
    doc.Edit([](CLabelData& d) { d.m_strText = QStringLiteral("short"); });
    QMainWindow frame;
    auto* split = new QSplitter(&frame);
    auto* page = new CLabelTextFrm(&doc, split);
    auto* view = new CSleevixView(&doc, split);
    page->SetLabelView(view);
    frame.setCentralWidget(split);
    frame.resize(1200, 800);
    frame.show();
    page->OnInitialUpdate();
    QCoreApplication::processEvents();
    page->m_editText->setFocus();
    QGuiApplication::clipboard()->setText(QString(64 * 1024 * 1024, QLatin1Char('p')));
    const long before = PeakKb();
    const double w = ClockMs(CLOCK_MONOTONIC);
    Key(page->m_editText, Qt::Key_V, Qt::ControlModifier);
    std::printf("paste of 64 MiB: %.1f ms wall, peak memory +%ld MB (%ld MB in all), label text %lld characters\n",
                ClockMs(CLOCK_MONOTONIC) - w, (PeakKb() - before) / 1024, PeakKb() / 1024,
                static_cast<long long>(doc.Data().m_strText.size()));
    std::printf("status bar: %s\n", qPrintable(frame.statusBar()->currentMessage()));
    return 0;
}
