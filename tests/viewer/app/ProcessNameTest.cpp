// SPDX-License-Identifier: GPL-2.0-or-later
// The built programs' names as ps, top, pgrep and killall see them (the kernel's name of the
// process, /proc/PID/comm), read from outside while the program runs. The viewer starts itself
// afresh when the kernel gives transparent huge pages on advice, and must keep its name through
// that. Each program runs in a mount namespace of its own in which the kernel's setting reads as
// the case needs, so that both paths are taken whatever this machine's setting is.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sched.h>
#include <string>
#include <string_view>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool ViewerStartsAfresh = false; // the sanitizers' allocators ignore glibc's tunable
#else
constexpr bool ViewerStartsAfresh = true;
#endif

const char* const OnAdvice = "always [madvise] never\n";
const char* const Never = "always madvise [never]\n";

// Strings kept for a child's execve, made before the fork: the child only makes system calls.
class TStrings {
public:
    void Add(const std::string& text) { FTexts.push_back(text); }
    char** Pointers()
    {
        FPointers.clear();
        for (std::string& text : FTexts)
            FPointers.push_back(text.data());
        FPointers.push_back(nullptr);
        return FPointers.data();
    }

private:
    std::vector<std::string> FTexts;
    std::vector<char*> FPointers;
};

// What the child sends back when a step before the program's start fails.
enum TStep { stNamespace, stMount, stModeFile, stExec };
struct TStartFailure {
    TStep Step;
    int Error;
};

bool WriteWhole(const char* path, const char* text)
{
    const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    const ssize_t length = static_cast<ssize_t>(std::strlen(text));
    const bool written = write(file, text, static_cast<size_t>(length)) == length;
    close(file);
    return written;
}

[[noreturn]] void Fail(int report, TStep step)
{
    const TStartFailure failure { step, errno };
    (void)!write(report, &failure, sizeof failure);
    _exit(127);
}

// In the child: a mount namespace of its own (through a user namespace where this user may not
// make one alone), in which /sys/kernel/mm is a small memory file system holding only the
// setting, then the program.
[[noreturn]] void RunInNamespace(int report, const char* mode, const char* uidMap, const char* gidMap, char** argv, char** envp)
{
    if (unshare(CLONE_NEWNS) != 0
        && (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteWhole("/proc/self/setgroups", "deny")
            || !WriteWhole("/proc/self/uid_map", uidMap) || !WriteWhole("/proc/self/gid_map", gidMap)))
        Fail(report, stNamespace);
    // Private first, so that the mount below stays in this namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount("tmpfs", "/sys/kernel/mm", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=64k") != 0)
        Fail(report, stMount);
    if (mkdir("/sys/kernel/mm/transparent_hugepage", 0755) != 0
        || !WriteWhole("/sys/kernel/mm/transparent_hugepage/enabled", mode))
        Fail(report, stModeFile);
    execve(argv[0], argv, envp);
    Fail(report, stExec);
}

// The environment the test runs in, without what would change the start-up (a tunable of the
// user's, a name carried over), with the program's files in the folder given and no display.
TStrings ChildEnvironment(const QString& home)
{
    const char* const dropped[] = { "GLIBC_TUNABLES=", "ZARVENKO_PROCESS_NAME=", "HOME=", "XDG_CONFIG_HOME=",
        "XDG_CACHE_HOME=", "XDG_DATA_HOME=", "QT_QPA_PLATFORM=" };
    TStrings environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::none_of(std::begin(dropped), std::end(dropped),
                [&](const char* name) { return std::strncmp(*entry, name, std::strlen(name)) == 0; }))
            environment.Add(*entry);
    const std::string folder = home.toStdString();
    environment.Add("HOME=" + folder);
    environment.Add("XDG_CONFIG_HOME=" + folder + "/config");
    environment.Add("XDG_CACHE_HOME=" + folder + "/cache");
    environment.Add("XDG_DATA_HOME=" + folder + "/data");
    environment.Add("QT_QPA_PLATFORM=offscreen");
    return environment;
}

struct TSeen {
    std::string Name;
    std::optional<bool> StartedAfresh; // known while the program runs; not once it has ended
};

int TaskCount(pid_t pid) { return int(QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

QByteArray ProcFile(pid_t pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program's name once it is past its start: when it has started a thread (its main function
// runs then, after any new start) or when it has ended (the kernel keeps the name of a child not
// yet reaped).
std::optional<TSeen> NameWhenStarted(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        siginfo_t info {};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            return TSeen { ProcFile(pid, "comm").trimmed().toStdString(), std::nullopt };
        if (TaskCount(pid) > 1) {
            const QList<QByteArray> environment = ProcFile(pid, "environ").split('\0');
            const std::string name = ProcFile(pid, "comm").trimmed().toStdString();
            return TSeen { name, environment.contains("GLIBC_TUNABLES=glibc.malloc.hugetlb=1") };
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

struct TProgramCase {
    const char* Label;
    const char* Program;
    const char* Mode; // what /sys/kernel/mm/transparent_hugepage/enabled reads
    bool StartsAfresh;
};

} // namespace

TEST(ProcessName, IsTheProgramsOwnWhateverTheHugePageMode)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString picture = home.filePath(QStringLiteral("picture.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    const TProgramCase cases[] = {
        { "viewer, huge pages on advice", VIEWER_PROGRAM, OnAdvice, ViewerStartsAfresh },
        { "viewer, no huge pages", VIEWER_PROGRAM, Never, false },
        { "thumbnailer, huge pages on advice", THUMBNAILER_PROGRAM, OnAdvice, false },
        { "thumbnailer, no huge pages", THUMBNAILER_PROGRAM, Never, false },
    };
    const std::string uidMap = "0 " + std::to_string(getuid()) + " 1", gidMap = "0 " + std::to_string(getgid()) + " 1";
    for (const TProgramCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TStrings arguments;
        arguments.Add(c.Program);
        if (std::strcmp(c.Program, THUMBNAILER_PROGRAM) == 0)
            for (const QString& argument : { QStringLiteral("-s"), QStringLiteral("32"), picture, home.filePath(QStringLiteral("out.png")) })
                arguments.Add(argument.toStdString());
        else
            arguments.Add(home.path().toStdString()); // a folder to browse: nothing to decode
        TStrings environment = ChildEnvironment(home.path());
        char** argv = arguments.Pointers();
        char** envp = environment.Pointers();
        int report[2];
        ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            RunInNamespace(report[1], c.Mode, uidMap.c_str(), gidMap.c_str(), argv, envp);
        close(report[1]);
        TStartFailure failure {};
        const ssize_t got = read(report[0], &failure, sizeof failure); // nothing: the program started
        close(report[0]);
        if (got == sizeof failure) {
            waitpid(pid, nullptr, 0);
            if (failure.Step != stExec)
                GTEST_SKIP() << "no mount namespace of its own for a program here (step " << failure.Step
                             << "): " << std::strerror(failure.Error);
            FAIL() << c.Program << ": " << std::strerror(failure.Error);
        }
        const std::optional<TSeen> seen = NameWhenStarted(pid);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ASSERT_TRUE(seen) << "never started";
        EXPECT_EQ(seen->Name, QFileInfo(QString::fromLocal8Bit(c.Program)).fileName().left(15).toStdString()); // the kernel keeps 15
        if (c.Program == std::string_view(VIEWER_PROGRAM)) {
            EXPECT_EQ(seen->StartedAfresh, c.StartsAfresh) << "the viewer runs on until it is ended";
        } else if (seen->StartedAfresh) {
            EXPECT_EQ(*seen->StartedAfresh, c.StartsAfresh);
        }
    }
}
