// Start-up of the headless commands next to a bare Qt program of the same kind:
// --info and --set against a bare QCoreApplication program, --export against a
// bare QGuiApplication program. Every program runs as a child process with no
// display; --export to PDF against a bare QPdfWriter program that writes one
// line of text. The runs of all programs are interleaved so that a busy machine
// slows them alike. Prints the median wall time and the median CPU time
// (user + system, from the kernel's accounting of the child) of each.
// --compare adds the same commands run by another build of the program (say,
// the one before a change), interleaved with the rest, so that both are
// measured under the same load.
//
//   bench_startup [--runs N] [--program PATH-TO-SLEEVIX] [--compare PATH-TO-OTHER-SLEEVIX]
#include "bench_clock.h"
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
    int status = 0;
};

double NowMs()
{
    return BenchClockMs(CLOCK_MONOTONIC);
}

// Runs argv with stdout and stderr sent to /dev/null; returns its times.
Sample RunOnce(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    Sample s;
    const double start = NowMs();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        s.status = -1;
        return s;
    }
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    s.wallMs = NowMs() - start;
    s.cpuMs =
        (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    s.status = status;
    posix_spawn_file_actions_destroy(&actions);
    return s;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Command {
    std::string name;
    std::vector<std::string> args;
    std::vector<double> wall, cpu;
    int failures = 0;
};

} // namespace

int main(int argc, char** argv)
{
    int runs = 40;
    std::string program = SLEEVIX_PROGRAM;
    std::string compare;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--program") && i + 1 < argc)
            program = argv[++i];
        else if (!std::strcmp(argv[i], "--compare") && i + 1 < argc)
            compare = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_startup [--runs N] [--program PATH] [--compare PATH]\n");
            return 2;
        }
    }
    // The commands are measured as they run without a display.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");

    QTemporaryDir dir;
    const std::string tmp = dir.path().toStdString();
    const std::string example = std::string(SLEEVIX_EXAMPLES) + "/cd_front.slx";

    struct Program {
        std::string label;
        std::string path;
    };
    std::vector<Program> programs = {{"sleevix", program}};
    if (!compare.empty())
        programs.push_back({"compared", compare});
    // Each bare program first, then the commands measured against it.
    std::vector<Command> commands = {{"bare QCoreApplication", {BARE_CORE_PROGRAM}, {}, {}, 0}};
    for (const Program& p : programs) {
        commands.push_back({p.label + " --info", {p.path, "--info", example}, {}, {}, 0});
        commands.push_back({p.label + " --set",
                            {p.path, "--set", "lineCount=2", "--from", example, "--save", tmp + "/set.slx"},
                            {},
                            {},
                            0});
    }
    commands.push_back({"bare QGuiApplication", {BARE_GUI_PROGRAM}, {}, {}, 0});
    for (const Program& p : programs)
        commands.push_back({p.label + " --export (PNG, 30 dpi)",
                            {p.path, "--export", tmp + "/out.png", example, "--dpi", "30"},
                            {},
                            {},
                            0});
    commands.push_back({"bare QPdfWriter, one line of text", {BARE_PDF_TEXT_PROGRAM, tmp + "/bare.pdf"}, {}, {}, 0});
    for (const Program& p : programs)
        commands.push_back({p.label + " --export (PDF)", {p.path, "--export", tmp + "/out.pdf", example}, {}, {}, 0});
    // Warm the page cache first.
    for (Command& c : commands)
        RunOnce(c.args);
    for (int r = 0; r < runs; ++r) {
        for (Command& c : commands) {
            const Sample s = RunOnce(c.args);
            if (s.status != 0)
                ++c.failures;
            c.wall.push_back(s.wallMs);
            c.cpu.push_back(s.cpuMs);
        }
    }

    std::printf("headless start-up, %d runs each, medians (ratio to the bare program of the same kind)\n", runs);
    std::printf("program: %s\n", program.c_str());
    if (!compare.empty())
        std::printf("compared: %s\n", compare.c_str());
    std::printf("\n");
    std::printf("%-36s %10s %7s %10s %7s\n", "command", "wall ms", "ratio", "CPU ms", "ratio");
    double baseWall = 0, baseCpu = 0;
    int failures = 0;
    for (const Command& c : commands) {
        const double w = Median(c.wall), cpu = Median(c.cpu);
        if (c.name.starts_with("bare")) {
            baseWall = w;
            baseCpu = cpu;
        }
        std::printf("%-36s %10.2f %6.2fx %10.2f %6.2fx%s\n", c.name.c_str(), w, baseWall > 0 ? w / baseWall : 0, cpu,
                    baseCpu > 0 ? cpu / baseCpu : 0, c.failures ? "  (FAILED runs)" : "");
        failures += c.failures;
    }
    return failures ? 1 : 0;
}
