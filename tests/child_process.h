#pragma once
// Runs code, or a program, in a child process whose file size limit is lowered
// and whose SIGXFSZ is ignored: writing past the limit to a regular file then
// fails with EFBIG, the way a full disk fails a write, and no root is needed.
// Pipes are not regular files, so what the child reports still gets through.
#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct ChildResult {
    int exitCode = -1; // -1 when the child did not exit normally
    QByteArray output; // what the child wrote to its report descriptor (or stdout and stderr)
};

namespace childproc {

inline QByteArray ReadAll(int fd)
{
    QByteArray out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buf, qsizetype(n));
    }
    return out;
}

inline void LimitFileSize(rlim_t limit, bool ignoreSignal = true)
{
    ::signal(SIGXFSZ, ignoreSignal ? SIG_IGN : SIG_DFL);
    struct rlimit rl { };
    ::getrlimit(RLIMIT_FSIZE, &rl);
    rl.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &rl);
}

inline ChildResult Wait(pid_t pid, int readFd)
{
    ChildResult r;
    r.output = ReadAll(readFd);
    ::close(readFd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace childproc

// fn runs in the child with the limit in force; it may write a report to the
// descriptor it is given; its result is the child's exit code.
inline ChildResult RunWithFileSizeLimit(rlim_t limit, const std::function<int(int reportFd)>& fn)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        childproc::LimitFileSize(limit);
        const int code = fn(fds[1]);
        ::close(fds[1]);
        ::_exit(code); // no destructors or atexit handlers of the parent's objects
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return {};
    }
    return childproc::Wait(pid, fds[0]);
}

// Runs the program argv[0] with exactly these argument bytes (any bytes, not
// only UTF-8), its stdout and stderr collected together. With signalAsIs the
// program starts with SIGXFSZ at its default, which kills it unless it ignores
// the signal itself.
inline ChildResult RunProgram(const std::vector<QByteArray>& argv, rlim_t limit = RLIM_INFINITY,
                              bool signalAsIs = false)
{
    std::vector<char*> args;
    for (const QByteArray& a : argv)
        args.push_back(const_cast<char*>(a.constData()));
    args.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        if (limit != RLIM_INFINITY)
            childproc::LimitFileSize(limit, !signalAsIs);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return {};
    }
    return childproc::Wait(pid, fds[0]);
}

inline void WriteReport(int fd, const QByteArray& text)
{
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}
