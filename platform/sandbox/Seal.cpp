// SPDX-License-Identifier: GPL-2.0-or-later
#include "sandbox/Seal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/sched.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// --- The record of trapped calls, written from the signal handler ---

// Lines of the record, each ended by a newline; what does not fit is dropped. Only
// async-signal-safe code touches it while calls are trapped.
constexpr size_t RecordBytes = 32 * 1024;
char Record[RecordBytes];
std::atomic<size_t> RecordUsed { 0 };

struct TLine {
    char Text[320];
    size_t Length = 0;
    void Add(const char* text)
    {
        while (*text && Length + 1 < sizeof Text)
            Text[Length++] = *text++;
    }
    // A path from the trapped call's argument: the process's own memory; an unreadable
    // pointer would end the process, which the viewer sees as a crash.
    void AddPath(uintptr_t address)
    {
        if (!address) {
            Add("(null)");
            return;
        }
        const char* path = reinterpret_cast<const char*>(address);
        for (size_t i = 0; i < 256 && path[i] && Length + 1 < sizeof Text; ++i)
            Text[Length++] = path[i];
    }
    void AddNumber(long value)
    {
        char digits[24];
        int count = 0;
        unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        do {
            digits[count++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude && count < 23);
        if (value < 0)
            Add("-");
        while (count > 0 && Length + 1 < sizeof Text)
            Text[Length++] = digits[--count];
    }
};

void Append(TLine& line)
{
    line.Text[line.Length++] = '\n';
    const size_t at = RecordUsed.fetch_add(line.Length);
    if (at + line.Length <= RecordBytes)
        std::memcpy(Record + at, line.Text, line.Length);
}

// The arguments of a trapped call and where its result goes.
struct TTrappedCall {
    long Number;
    uintptr_t Arguments[6];
};

#if defined(__x86_64__)
TTrappedCall CallOf(const siginfo_t* info, const ucontext_t* context)
{
    const greg_t* r = context->uc_mcontext.gregs;
    return { info->si_syscall,
        { uintptr_t(r[REG_RDI]), uintptr_t(r[REG_RSI]), uintptr_t(r[REG_RDX]), uintptr_t(r[REG_R10]), uintptr_t(r[REG_R8]),
            uintptr_t(r[REG_R9]) } };
}
void SetResult(ucontext_t* context, long result) { context->uc_mcontext.gregs[REG_RAX] = result; }
#elif defined(__aarch64__)
TTrappedCall CallOf(const siginfo_t* info, const ucontext_t* context)
{
    const auto* r = context->uc_mcontext.regs;
    return { info->si_syscall, { r[0], r[1], r[2], r[3], r[4], r[5] } };
}
void SetResult(ucontext_t* context, long result) { context->uc_mcontext.regs[0] = uint64_t(result); }
#else
#error "The decoder's seal knows the system-call registers of x86-64 and AArch64 only"
#endif

// Describes the call in the record and gives it its failure: a call that would reach a path,
// the network or another program is refused (EACCES); anything else is unknown to the process
// (ENOSYS), as on an older kernel, which libraries expect and handle.
void OnTrappedCall(int, siginfo_t* info, void* context)
{
    const int saved = errno;
    const TTrappedCall call = CallOf(info, static_cast<ucontext_t*>(context));
    const uintptr_t* a = call.Arguments;
    TLine line;
    long result = -EACCES;
    switch (call.Number) {
#ifdef SYS_open
    case SYS_open:
        line.Add("open ");
        line.AddPath(a[0]);
        break;
#endif
#ifdef SYS_creat
    case SYS_creat:
        line.Add("creat ");
        line.AddPath(a[0]);
        break;
#endif
    case SYS_openat:
        line.Add("open ");
        line.AddPath(a[1]);
        break;
#ifdef SYS_openat2
    case SYS_openat2:
        line.Add("open ");
        line.AddPath(a[1]);
        break;
#endif
    case SYS_execve:
        line.Add("execve ");
        line.AddPath(a[0]);
        break;
    case SYS_execveat:
        line.Add("execve ");
        line.AddPath(a[1]);
        break;
    case SYS_newfstatat:
        line.Add("stat ");
        line.AddPath(a[1]);
        break;
#ifdef SYS_stat
    case SYS_stat:
    case SYS_lstat:
        line.Add("stat ");
        line.AddPath(a[0]);
        break;
#endif
#ifdef SYS_access
    case SYS_access:
        line.Add("access ");
        line.AddPath(a[0]);
        break;
#endif
    case SYS_faccessat:
    case SYS_faccessat2:
        line.Add("access ");
        line.AddPath(a[1]);
        break;
    case SYS_statx:
        line.Add("stat ");
        line.AddPath(a[1]);
        break;
    case SYS_socket:
        line.Add("socket");
        break;
    case SYS_socketpair:
        line.Add("socketpair");
        break;
    case SYS_connect:
        line.Add("connect");
        break;
    case SYS_pwrite64:
    case SYS_pwritev:
        line.Add("write ");
        line.AddNumber(long(a[0]));
        result = -EBADF;
        break;
    case SYS_clone:
        line.Add("clone (a process)");
        break;
#ifdef SYS_fork
    case SYS_fork:
    case SYS_vfork:
        line.Add("fork");
        break;
#endif
    default:
        line.Add("syscall ");
        line.AddNumber(call.Number);
        result = -ENOSYS;
        break;
    }
    Append(line);
    SetResult(static_cast<ucontext_t*>(context), result);
    errno = saved;
}

// --- The parts of the seal ---

// Set once the process is in namespaces of its own: only there may it mount.
bool InOwnNamespaces = false;

bool WriteFile(const char* path, const char* text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto length = ssize_t(std::strlen(text));
    const bool written = ::write(fd, text, size_t(length)) == length;
    ::close(fd);
    return written;
}

// The root becomes an empty tmpfs, read-only, and the old one is let go of: no path leads to a
// file of the system or the user any more. Everything the decoder needs is loaded already.
bool EnterEmptyRoot(QString* why)
{
    const auto fail = [why](const char* step) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(QString::fromLatin1(step), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return fail("mount --make-rprivate /");
    // /tmp exists on every system, and in this namespace the tmpfs over it hides nothing of
    // anyone else's.
    if (mount("sandbox", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=16k,mode=0700") != 0)
        return fail("mount tmpfs");
    if (mkdir("/tmp/old", 0700) != 0)
        return fail("mkdir");
    if (syscall(SYS_pivot_root, "/tmp", "/tmp/old") != 0)
        return fail("pivot_root");
    if (chdir("/") != 0 || umount2("/old", MNT_DETACH) != 0 || rmdir("/old") != 0)
        return fail("umount old root");
    if (mount(nullptr, "/", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
        return fail("remount / read-only");
    return true;
}

// The address space the process has now, from /proc (read before the seal closes it).
int64_t AddressSpaceBytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return 0;
    unsigned long long pages = 0;
    const bool read = std::fscanf(file, "%llu", &pages) == 1;
    std::fclose(file);
    return read ? int64_t(pages) * sysconf(_SC_PAGESIZE) : 0;
}

void Limit(int resource, rlim_t value)
{
    const rlimit limit { value, value };
    setrlimit(resource, &limit);
}

// Only as many descriptors as a decode needs: the socket, the file and pixel memfds of a
// message or two, the standard ones, and what a library keeps open.
constexpr rlim_t MaxDescriptors = 64;
// Processor time over the helper's life; the viewer's own timeout bounds each decode.
constexpr rlim_t MaxProcessorSeconds = 3600;

void CloseOtherDescriptors(int keep)
{
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        if (null > STDERR_FILENO && null != keep)
            ::close(null);
    }
    if (keep > 3)
        syscall(SYS_close_range, 3u, unsigned(keep - 1), 0u);
    syscall(SYS_close_range, unsigned(std::max(keep + 1, 3)), ~0u, 0u);
}

// Rules added one by one; a rule the library refuses (a call this kernel's headers do not know)
// is left out, which traps it.
class TFilter {
public:
    TFilter()
        : FContext(seccomp_init(SCMP_ACT_TRAP))
    {
    }
    ~TFilter()
    {
        if (FContext)
            seccomp_release(FContext);
    }
    bool IsValid() const { return FContext != nullptr; }
    void Allow(int call) { seccomp_rule_add(FContext, SCMP_ACT_ALLOW, call, 0); }
    void Allow(int call, scmp_arg_cmp condition) { seccomp_rule_add(FContext, SCMP_ACT_ALLOW, call, 1, condition); }
    void Refuse(int call, int error) { seccomp_rule_add(FContext, SCMP_ACT_ERRNO(uint32_t(error)), call, 0); }
    int Load()
    {
        // Every thread of the process gets the filter, those of the libraries started already too.
        seccomp_attr_set(FContext, SCMP_FLTATR_CTL_TSYNC, 1);
        return seccomp_load(FContext);
    }

private:
    scmp_filter_ctx FContext;
};

int LoadFilter(int socket)
{
    TFilter filter;
    if (!filter.IsValid())
        return -ENOMEM;
    // Reading and moving in what it was given, and closing it.
    for (int call : { SCMP_SYS(read), SCMP_SYS(readv), SCMP_SYS(pread64), SCMP_SYS(preadv), SCMP_SYS(preadv2),
             SCMP_SYS(lseek), SCMP_SYS(close), SCMP_SYS(close_range), SCMP_SYS(fstat), SCMP_SYS(dup), SCMP_SYS(fcntl) })
        filter.Allow(call);
    // The status of a descriptor it has (fstat is fstatat with an empty path and AT_EMPTY_PATH);
    // a path is trapped.
    filter.Allow(SCMP_SYS(newfstatat), SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH));
    filter.Allow(SCMP_SYS(statx), SCMP_A2(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH));
    // Writing to what it has: the standard error output (the libraries' warnings, and the
    // sanitizers' reports in such a build), the memfds and pipes it makes. It has no file open
    // for writing: the standard input and output are /dev/null, every other descriptor is
    // closed, and the file it reads is sealed against writes.
    for (int call : { SCMP_SYS(write), SCMP_SYS(writev) })
        filter.Allow(call);
    const auto fd = [](int value) { return SCMP_A0(SCMP_CMP_EQ, uint64_t(value)); };
    for (int call : { SCMP_SYS(sendmsg), SCMP_SYS(sendto), SCMP_SYS(recvmsg), SCMP_SYS(recvfrom) })
        filter.Allow(call, fd(socket));
    // Memory, without making any of it executable: every library it needs is loaded already.
    filter.Allow(SCMP_SYS(mmap), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    filter.Allow(SCMP_SYS(mprotect), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    for (int call : { SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(madvise), SCMP_SYS(brk), SCMP_SYS(mincore),
             SCMP_SYS(membarrier) })
        filter.Allow(call);
    // The pixels' memfds, and the wake-ups of event loops (GLib's, Qt's): objects of the process
    // alone, reached by no path.
    for (int call : { SCMP_SYS(memfd_create), SCMP_SYS(ftruncate), SCMP_SYS(eventfd2), SCMP_SYS(pipe2) })
        filter.Allow(call);
    // Threads of its own (libjxl's and dav1d's pools), never a process: glibc makes threads with
    // clone3 first and falls back to clone, whose flags the filter can read.
    filter.Allow(SCMP_SYS(clone), SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
    filter.Refuse(SCMP_SYS(clone3), ENOSYS);
    for (int call : { SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(get_robust_list), SCMP_SYS(rseq),
             SCMP_SYS(set_tid_address), SCMP_SYS(sched_yield), SCMP_SYS(sched_getaffinity), SCMP_SYS(sched_getparam),
             SCMP_SYS(sched_getscheduler), SCMP_SYS(getcpu), SCMP_SYS(exit), SCMP_SYS(exit_group), SCMP_SYS(restart_syscall) })
        filter.Allow(call);
    // Time, waiting and signals to itself.
    for (int call : { SCMP_SYS(nanosleep), SCMP_SYS(clock_nanosleep), SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres),
             SCMP_SYS(gettimeofday), SCMP_SYS(poll), SCMP_SYS(ppoll), SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask),
             SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack) })
        filter.Allow(call);
    filter.Allow(SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, uint64_t(getpid())));
    // Facts about itself and the machine.
    for (int call : { SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(getppid), SCMP_SYS(getuid), SCMP_SYS(geteuid),
             SCMP_SYS(getgid), SCMP_SYS(getegid), SCMP_SYS(getresuid), SCMP_SYS(getresgid), SCMP_SYS(getrandom),
             SCMP_SYS(sysinfo), SCMP_SYS(uname), SCMP_SYS(getrusage) })
        filter.Allow(call);
    // Its limits may be read, not raised.
    filter.Allow(SCMP_SYS(prlimit64), SCMP_A2(SCMP_CMP_EQ, 0));
    filter.Allow(SCMP_SYS(getrlimit));
    // Threads' names; nothing else of prctl.
    filter.Allow(SCMP_SYS(prctl), SCMP_A0(SCMP_CMP_EQ, PR_SET_NAME));
    filter.Allow(SCMP_SYS(prctl), SCMP_A0(SCMP_CMP_EQ, PR_GET_NAME));
    return filter.Load();
}

} // namespace

bool EnterNamespaces(QString* why)
{
    if (InOwnNamespaces)
        return true;
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        if (why)
            *why = QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    char map[64];
    std::snprintf(map, sizeof map, "%u %u 1\n", unsigned(uid), unsigned(uid));
    bool mapped = WriteFile("/proc/self/uid_map", map);
    std::snprintf(map, sizeof map, "%u %u 1\n", unsigned(gid), unsigned(gid));
    mapped = mapped && WriteFile("/proc/self/setgroups", "deny") && WriteFile("/proc/self/gid_map", map);
    if (!mapped && why)
        *why = QStringLiteral("uid_map: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    // Unmapped, the process still owns its namespaces and may mount in them.
    InOwnNamespaces = true;
    return true;
}

TSealReport SealProcess(int socket, int64_t memoryBytes)
{
    TSealReport report;
    // A helper outlives its viewer by nothing.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    CloseOtherDescriptors(socket);

    // Inside namespaces of its own (EnterNamespaces), the root is emptied.
    QString why = QStringLiteral("unshare refused");
    report.Namespaces = InOwnNamespaces && EnterEmptyRoot(&why);
    if (!report.Namespaces)
        report.Why = QStringLiteral("no namespaces (%1): the filter alone keeps paths closed").arg(why);

    const int64_t now = AddressSpaceBytes();
    if (now > 0 && memoryBytes > 0)
        Limit(RLIMIT_AS, rlim_t(now + memoryBytes));
    Limit(RLIMIT_CORE, 0);
    Limit(RLIMIT_NOFILE, MaxDescriptors);
    Limit(RLIMIT_CPU, MaxProcessorSeconds);
    prctl(PR_SET_DUMPABLE, 0);

    struct sigaction action {};
    action.sa_sigaction = OnTrappedCall;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSYS, &action, nullptr);
    // seccomp needs no new privileges: no set-user-ID program could gain any anyway.
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    const int loaded = LoadFilter(socket);
    report.Filter = loaded == 0;
    if (!report.Filter)
        report.Why += QStringLiteral("; no filter: %1").arg(QString::fromLocal8Bit(std::strerror(-loaded)));
    return report;
}

QStringList TakeTrappedCalls()
{
    const size_t used = std::min(RecordUsed.exchange(0), RecordBytes);
    return QString::fromUtf8(Record, qsizetype(used)).split(u'\n', Qt::SkipEmptyParts);
}
