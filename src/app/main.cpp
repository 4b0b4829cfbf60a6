// The sleevix command. Most of its start-up time would go into loading and
// relocating the Qt libraries the window needs, which --info and --set never
// use. So this launcher links no Qt at all: it reads the command line by the
// option table (CommandOptions.h), refuses an unknown option, picks the program
// that runs the command line (ProgramFor) and replaces itself with it, passing the arguments
// on unchanged; the document commands' module it loads and runs in place
// instead. The programs are looked for only where this build put them:
// beside the launcher in the build tree, and in the installation's private
// folder (SLEEVIX_HELPER_DIR, relative to the launcher's own folder) once
// installed; never on a path taken from the command line or the environment.
#include "app/ProgramChoice.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

// The folder of this executable as the kernel knows it (symbolic links resolved).
bool OwnFolder(char* dir, size_t size)
{
    const ssize_t n = ::readlink("/proc/self/exe", dir, size - 1);
    if (n <= 0 || size_t(n) >= size - 1)
        return false;
    dir[n] = '\0';
    char* slash = std::strrchr(dir, '/');
    if (!slash)
        return false;
    *slash = '\0';
    return true;
}

// Loads the module at path and runs its entry with the arguments; returns the
// exit code. A module that is there but cannot be loaded is an error, reported.
int RunModule(const char* path, int argc, char** argv)
{
    void* module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    const auto entry = module ? reinterpret_cast<int (*)(int, char**)>(::dlsym(module, kDocEntry)) : nullptr;
    if (!entry) {
        const char* why = ::dlerror();
        std::fprintf(stderr, "sleevix: cannot start %s: %s\n", path, why ? why : "no entry point");
        return 1;
    }
    return entry(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    // A write past a file size limit then fails with EFBIG and is reported,
    // instead of killing the command without a word; the programs started
    // below inherit it.
    ::signal(SIGXFSZ, SIG_IGN);
    // A command line the table cannot read starts nothing.
    if (const int code = RejectUnknownOptions(argc, argv); code >= 0)
        return code;
    const char* program = ProgramFor(argc, argv);
    char dir[PATH_MAX];
    if (!OwnFolder(dir, sizeof dir)) {
        std::fprintf(stderr, "sleevix: cannot find the folder this program was started from: %s\n",
                     std::strerror(errno));
        return 1;
    }
    char* fallbackArgs[] = {const_cast<char*>(program), nullptr};
    char** args = argc > 0 ? argv : fallbackArgs;
    const int argCount = argc > 0 ? argc : 1;
    const bool module = std::strcmp(program, kDocProgram) == 0;

    const char* const folders[] = {"", "/" SLEEVIX_HELPER_DIR};
    char path[PATH_MAX];
    for (const char* folder : folders) {
        if (std::snprintf(path, sizeof path, "%s%s/%s", dir, folder, program) >= int(sizeof path))
            continue;
        if (module) {
            if (::access(path, F_OK) == 0)
                return RunModule(path, argCount, args);
        } else {
            ::execv(path, args);
        }
        // Only a missing program sends us on to the next place.
        if (errno != ENOENT) {
            std::fprintf(stderr, "sleevix: cannot start %s: %s\n", path, std::strerror(errno));
            return 1;
        }
    }
    std::fprintf(stderr,
                 "sleevix: cannot start %s, which this command needs: it is neither in %s nor in %s/%s "
                 "(the installation is incomplete)\n",
                 program, dir, dir, SLEEVIX_HELPER_DIR);
    return 1;
}
