// Reading a music folder for its track list: CPU time per file against a bare
// TagLib FileRef loop and TagLib's own example tag reader (when Debian's
// examples are installed), over the same generated folder in one run. With
// --listing N, also a listing of a folder of N empty files.
//
//   bench_contents [--files N] [--rounds R] [--listing N] [--keep DIR]
#include "bench_clock.h"
#include "contents/ContentsText.h"
#include "contents/Folder.h"
#include "contents/MusicFile.h"
#include "helper_audio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fileref.h>
#include <tag.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double CpuSeconds()
{
    return BenchClockMs(CLOCK_PROCESS_CPUTIME_ID) / 1e3;
}

double ChildrenCpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

// The floor: what any program reading these tags must do.
void FileRefLoop(const std::vector<std::string>& files, long& checksum)
{
    for (const std::string& f : files) {
        TagLib::FileRef ref(f.c_str());
        if (ref.isNull() || !ref.tag())
            continue;
        checksum += long(ref.tag()->title().size() + ref.tag()->artist().size() + ref.tag()->track());
        if (ref.audioProperties())
            checksum += ref.audioProperties()->lengthInMilliseconds();
    }
}

// Runs the example reader over the files, its output discarded; its CPU time.
double RunTagReader(const char* program, const std::vector<std::string>& files)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& f : files)
        argv.push_back(const_cast<char*>(f.c_str()));
    argv.push_back(nullptr);
    const double before = ChildrenCpuSeconds();
    std::fflush(stdout); // or the child's freopen prints what is buffered again
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        execv(program, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return ChildrenCpuSeconds() - before;
}

} // namespace

int main(int argc, char** argv)
{
    int count = 1000, rounds = 5, listing = 0;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--files") && i + 1 < argc)
            count = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--listing") && i + 1 < argc)
            listing = std::max(0, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--keep") && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else {
            std::fprintf(stderr, "usage: bench_contents [--files N] [--rounds R] [--listing N] [--keep DIR]\n");
            return 2;
        }
    }
    QTemporaryDir temp;
    const QString folder = keep.isEmpty() ? temp.path() : keep;
    QDir().mkpath(folder);

    // A mix of the six formats, each a few minutes long and fully tagged.
    const AudioFormat formats[] = {AudioFormat::Flac,   AudioFormat::Mp3,  AudioFormat::M4a,
                                   AudioFormat::Vorbis, AudioFormat::Opus, AudioFormat::Wav};
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        const AudioFormat f = formats[i % 6];
        const QString name = QStringLiteral("%1/%2 Song %3%4")
                                 .arg(folder)
                                 .arg(i + 1, 4, 10, QLatin1Char('0'))
                                 .arg(i + 1)
                                 .arg(QLatin1String(AudioExtension(f)));
        // WAV lengths cost their bytes here: keep those short.
        const int ms = f == AudioFormat::Wav ? 5000 : 180000 + (i * 7919) % 120000;
        if (!WriteTaggedAudio(name, f, ms,
                              {{"TITLE", QStringLiteral("Song %1").arg(i + 1)},
                               {"ARTIST", "The Band"},
                               {"ALBUM", "Bench"},
                               {"DATE", "2020"},
                               {"TRACKNUMBER", QString::number(i % 99 + 1)},
                               {"DISCNUMBER", QString::number(i / 99 + 1)}})) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
        files.push_back(QFile::encodeName(name).toStdString());
    }
    std::sort(files.begin(), files.end());
    std::printf("folder: %d music files (six formats), %d rounds, best round shown\n", count, rounds);

    double ours = 1e9, floor = 1e9, example = 1e9;
    long checksum = 0;
    size_t lines = 0;
    for (int r = 0; r < rounds; ++r) {
        double t0 = CpuSeconds();
        Contents contents;
        QString error;
        FolderReadOptions options;
        if (!ReadMusicFolder(folder, options, contents, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        lines = size_t(FormatContentsLines(contents, DefaultContentsTemplate(contents.kind)).size());
        ours = std::min(ours, CpuSeconds() - t0);
        t0 = CpuSeconds();
        FileRefLoop(files, checksum);
        floor = std::min(floor, CpuSeconds() - t0);
#ifdef SLEEVIX_TAGREADER
        const double e = RunTagReader(SLEEVIX_TAGREADER, files);
        if (e >= 0)
            example = std::min(example, e);
#endif
    }
    const auto perFile = [&](double s) { return s * 1e3 / count; };
    std::printf("  ReadMusicFolder + lines   %8.3f s CPU  %7.4f ms/file  (%zu lines)\n", ours, perFile(ours), lines);
    std::printf("  bare FileRef loop         %8.3f s CPU  %7.4f ms/file  (floor; checksum %ld)\n", floor,
                perFile(floor), checksum % 1000);
    if (example < 1e9)
        std::printf(
            "  TagLib example tagreader  %8.3f s CPU  %7.4f ms/file  (a process of its own; prints every tag)\n",
            example, perFile(example));
    else
        std::printf("  TagLib example tagreader  not built (Debian's libtag1-dev examples not found)\n");
    std::printf("  ratio ours / floor %.2f", ours / floor);
    if (example < 1e9)
        std::printf(", ours / example %.2f", ours / example);
    std::printf("\n");

    if (listing > 0) {
        const QString big = folder + QStringLiteral("/listing");
        QDir().mkpath(big);
        for (int i = 0; i < listing; ++i) {
            QFile f(QStringLiteral("%1/file %2.dat").arg(big).arg(i));
            if (!f.open(QIODevice::WriteOnly))
                return 1;
        }
        const double t0 = CpuSeconds();
        Contents contents;
        QString error;
        ReadFolderListing(big, {}, contents, error);
        const QStringList text = FormatContentsLines(contents, DefaultContentsTemplate(contents.kind));
        std::printf("listing: %d files  %.3f s CPU, %lld lines (%s)\n", listing, CpuSeconds() - t0,
                    static_cast<long long>(text.size()), qPrintable(text.value(text.size() - 2)));
    }
    return 0;
}
