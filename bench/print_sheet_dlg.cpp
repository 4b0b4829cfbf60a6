// How long the Print Sheet dialog takes to answer a change with three labels of
// 10,000 copies each, crop marks on, for labels of a few sizes: the window's
// own CPU time for the change itself (the new layout) and for the preview's
// next paint, and the wall time until the preview shows the new page (it is
// drawn on a thread of its own). Medians of a few.
//
//   bench_print_sheet_dlg [--runs N]
#include "app/PrintSheetDlg.h"
#include "bench_clock.h"
#include "doc/SleevixDoc.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QPixmap>
#include <QSpinBox>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

double ClockMs(clockid_t clock)
{
    return BenchClockMs(clock);
}
// The window's thread alone.
double ThreadMs()
{
    return ClockMs(CLOCK_THREAD_CPUTIME_ID);
}
double WallMs()
{
    return ClockMs(CLOCK_MONOTONIC);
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
    int runs = 3;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));

    QTemporaryDir dir;
    std::printf("%-14s %8s %7s %12s %12s %12s\n", "label", "labels", "pages", "change ms", "paint ms", "shown ms");
    // Label sizes in tenths of a millimetre; the smallest put all 30,000 on one page.
    for (int size : {10, 40, 500}) {
        CSleevixDoc current;
        current.OnNewDocument();
        // The type first: choosing it presets the size, which is then set.
        current.Edit([](CLabelData& d) { d.m_nLabelType = 4; });
        current.Edit([size](CLabelData& d) {
            d.m_nLabelWidth = d.m_nLabelHeight = size;
            d.m_strText = QStringLiteral("Disk");
        });
        CPrintSheetDlg dlg(current);
        QStringList paths;
        for (int k = 1; k <= 2; ++k) {
            paths << dir.filePath(QStringLiteral("label-%1-%2.slx").arg(size).arg(k));
            QString error;
            if (!current.WriteFile(paths.back(), &error)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(paths.back()));
                return 1;
            }
        }
        dlg.m_chooseDocuments = [&] { return paths; };
        dlg.OnAdd();
        dlg.resize(820, 560);
        dlg.show();
        dlg.GapBox()->setValue(0.5);
        dlg.MarginBox()->setValue(5);
        for (int row = 0; row < 3; ++row) {
            dlg.SelectRow(row);
            dlg.CopiesBox()->setValue(10000);
        }
        dlg.MarksBox()->setChecked(true);
        // The changes a user makes one after another, each to a new value.
        const std::vector<std::function<void(int)>> changes = {
            [&](int r) { dlg.GapBox()->setValue(r % 2 ? 0.5 : 0.6); },
            [&](int r) { dlg.CopiesBox()->setValue(r % 2 ? 10000 : 9999); },
            [&](int) { dlg.LandscapeBox()->setChecked(!dlg.LandscapeBox()->isChecked()); },
        };
        std::vector<double> change, paint, ready;
        for (int r = 0; r < runs; ++r) {
            for (const auto& c : changes) {
                const double wall = WallMs();
                double start = ThreadMs();
                c(r);
                change.push_back(ThreadMs() - start);
                start = ThreadMs();
                const QImage shot = dlg.Preview()->grab().toImage();
                paint.push_back(ThreadMs() - start);
                if (shot.isNull())
                    return 1;
                while (!dlg.PreviewReady())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                ready.push_back(WallMs() - wall);
            }
        }
        std::printf("%5.1f x %4.1f mm %8d %7zu %12.1f %12.1f %12.1f\n", size / 10.0, size / 10.0,
                    dlg.Layout().labelCount, dlg.Layout().pages.size(), Median(change), Median(paint), Median(ready));
        std::fflush(stdout);
    }
    return 0;
}
