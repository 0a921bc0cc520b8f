#include "fault_injection.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <mutex>
#include <stdexcept>

#include <fstream>
#include <utility>

#include <dlfcn.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace faults {
namespace {

// RTLD_NEXT finds the definition that follows this one in the search order; a plain call by name
// would come back to the wrapper.
template <typename Fn> Fn next(const char* name) { return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name)); }

using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);
using FsyncFn = int (*)(int);
using FstatFn = int (*)(int, struct stat*);

struct Plan {
    bool armed = false;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<Fault> faults;
    std::array<int, 4> counts{};
};

Plan& plan()
{
    static Plan p;
    return p;
}

std::mutex& guard()
{
    static std::mutex m;
    return m;
}

// Call with the guard held. The real fstat is needed here: the wrapper would lock the same mutex
// again. Comparing device and inode matches every descriptor of the file, whatever name it was
// opened by.
bool isTarget(int fd)
{
    static const FstatFn realFstat = next<FstatFn>("fstat");
    struct stat st { };
    return plan().armed && realFstat(fd, &st) == 0 && st.st_dev == plan().device && st.st_ino == plan().inode;
}

// Counts the call when it is on the armed file; returns the fault for it, if any.
const Fault* faultFor(int fd, Call call)
{
    std::lock_guard lock(guard());
    if (!isTarget(fd))
        return nullptr;
    // Counting starts at 1, and fsync and fdatasync share one count: after an fsync, an fdatasync
    // is sync number 2. The pointer returned leads into the plan, so it holds only until the next
    // arm() or disarm().
    int n = ++plan().counts[static_cast<std::size_t>(call)];
    auto& fs = plan().faults;
    auto found = std::find_if(fs.begin(), fs.end(), [&](const Fault& f) { return f.call == call && f.nth == n; });
    return found == fs.end() ? nullptr : &*found;
}

pid_t otherProcess = 0;

bool inSyscall(pid_t pid, long number)
{
    // The first field is a number only while the process is blocked; for a running one the read
    // fails and the answer is false.
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long n = -1;
    return in >> n && n == number;
}

// Starts a process that cuts the file by its name, and waits until it has
// done so or waits for the file itself.
void startOtherCut(std::int64_t length)
{
    const std::string path = plan().path;
    otherProcess = ::fork();
    if (otherProcess == 0)
        std::_Exit(::truncate(path.c_str(), static_cast<off_t>(length)) == 0 ? 0 : 1);
    for (;;) {
        // WNOWAIT leaves an ended child to be collected by otherProgramCut(). With WNOHANG, si_pid
        // stays 0 while the child has not ended.
        siginfo_t info{};
        if ((::waitid(P_PID, static_cast<id_t>(otherProcess), &info, WEXITED | WNOHANG | WNOWAIT) == 0
             && info.si_pid == otherProcess)
            || inSyscall(otherProcess, SYS_truncate))
            return;
        ::sched_yield();
    }
}

// Runs what comes before the call; returns false when the call must fail.
bool before(int fd, const Fault* f)
{
    if (!f)
        return true;
    switch (f->act) {
    case Act::fail: errno = f->error; return false;
    case Act::killBefore: std::raise(SIGKILL); return false;
    case Act::cutBefore: {
        static const auto realFtruncate = next<int (*)(int, off_t)>("ftruncate");
        return realFtruncate(fd, static_cast<off_t>(f->length)) == 0;
    }
    case Act::otherCuts: startOtherCut(f->length); return true;
    case Act::probe: f->probe(); return true;
    case Act::shortWrite:
    case Act::killAfter:
    case Act::cutAfter: return true;
    }
    return true;
}

template <typename R> R after(int fd, const Fault* f, R result)
{
    if (f && f->act == Act::killAfter)
        std::raise(SIGKILL);
    if (f && f->act == Act::cutAfter) {
        static const auto realFtruncate = next<int (*)(int, off_t)>("ftruncate");
        const int saved = errno;
        static_cast<void>(realFtruncate(fd, static_cast<off_t>(f->length)));
        errno = saved;
    }
    return result;
}

} // namespace

void arm(const std::string& path, std::vector<Fault> faults)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot arm faults on " + path);
    std::lock_guard lock(guard());
    // Fresh counts make nth relative to this arming.
    plan() = {true, path, st.st_dev, st.st_ino, std::move(faults), {}};
}

void disarm()
{
    std::lock_guard lock(guard());
    plan() = {};
}

bool otherProgramCut()
{
    int status = 0;
    // Waits for the child to end. The exchange forgets it, so a second call returns false at once.
    if (otherProcess <= 0 || ::waitpid(std::exchange(otherProcess, 0), &status, 0) <= 0)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int count(Call call)
{
    std::lock_guard lock(guard());
    return plan().counts[static_cast<std::size_t>(call)];
}

} // namespace faults

using namespace faults;

extern "C" ssize_t pread(int fd, void* buf, size_t n, off_t offset)
{
    static const PreadFn real = next<PreadFn>("pread");
    const Fault* f = faultFor(fd, Call::read);
    if (!before(fd, f))
        return -1;
    return after(fd, f, real(fd, buf, n, offset));
}

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset)
{
    static const PwriteFn real = next<PwriteFn>("pwrite");
    const Fault* f = faultFor(fd, Call::write);
    if (!before(fd, f))
        return -1;
    if (f && f->act == Act::shortWrite)
        n = std::max<size_t>(n / 2, 1);
    return after(fd, f, real(fd, buf, n, offset));
}

extern "C" int fsync(int fd)
{
    static const FsyncFn real = next<FsyncFn>("fsync");
    const Fault* f = faultFor(fd, Call::sync);
    if (!before(fd, f))
        return -1;
    return after(fd, f, real(fd));
}

extern "C" int fdatasync(int fd)
{
    static const FsyncFn real = next<FsyncFn>("fdatasync");
    const Fault* f = faultFor(fd, Call::sync);
    if (!before(fd, f))
        return -1;
    return after(fd, f, real(fd));
}

extern "C" int syncfs(int fd)
{
    static const FsyncFn real = next<FsyncFn>("syncfs");
    const Fault* f = faultFor(fd, Call::sync);
    if (!before(fd, f))
        return -1;
    return after(fd, f, real(fd));
}

extern "C" int fstat(int fd, struct stat* st) noexcept
{
    static const FstatFn real = next<FstatFn>("fstat");
    const Fault* f = faultFor(fd, Call::status);
    if (!before(fd, f))
        return -1;
    return after(fd, f, real(fd, st));
}
