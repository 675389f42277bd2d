#include "files/file_io.h"

#include "../in_language.h"
#include "full_file_system.h"
#include "test_text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace kallistor {
namespace {

namespace fs = std::filesystem;
using test::names_in;
using test::put;
using test::read_whole_file;

const std::string old_bytes = "old file, kept byte for byte\n";
const std::string new_bytes = std::string(5000, 'n') + "\nnew file\n";

mode_t mode_of(const fs::path &path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777U : 0;
}

// Sets the times of `path` (not following a link) two minutes back, past the age at
// which a temporary counts as a killed writer's.
void age(const fs::path &path)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec then{now.tv_sec - 2 * stale_temporary_seconds, 0};
    const std::array<timespec, 2> times{then, then};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times.data(), AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The reason a message gives for `error_number`; its texts are pinned by
// SystemReasons below.
std::string reason(int error_number)
{
    return system_reason(error_number);
}

// A folder of its own with the old file "circuit.json" in it; puts the real system
// calls back at the end.
class FileIo : public testing::Test {
protected:
    void SetUp() override
    {
        // A parameterised test's name has a '/', which would nest the folder in one
        // that TearDown does not remove.
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::ranges::replace(test, '/', '_');
        dir_ = fs::temp_directory_path() /
               ("kallistor-file-io-" + std::to_string(::getpid()) + "-" + test);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        target_ = dir_ / "circuit.json";
        put(target_, old_bytes);
    }
    void TearDown() override
    {
        set_file_system_calls(system_file_calls());
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir_, ignored);
    }

    // The old file is as it was and nothing else is left in the folder.
    void expect_untouched() const
    {
        EXPECT_EQ(read_whole_file(target_), old_bytes);
        EXPECT_EQ(names_in(dir_), std::set<std::string>{"circuit.json"});
    }

    fs::path dir_;
    fs::path target_;
};

// The two kinds of temporary: unnamed where the file system has them (the folders of
// the tests do), named where it answers O_TMPFILE with EOPNOTSUPP.
enum class Temporary { unnamed, named };

// The calls of `real`, with O_TMPFILE refused as a file system without it refuses it
// when `temporary` is named.
FileSystemCalls calls_for(Temporary temporary, FileSystemCalls real = system_file_calls())
{
    if (temporary == Temporary::named)
        real.open_unnamed = [](const char *, mode_t) {
            errno = EOPNOTSUPP;
            return -1;
        };
    return real;
}

// Which call fails how, and after how many successful calls of it; `only` names the
// one kind of temporary that makes the call.
struct Fault {
    const char *name;
    const char *call;
    int error_number;
    int succeed_first = 0;
    std::optional<Temporary> only = std::nullopt;
};

const Fault faults[] = {
    {"mkstemp_no_permission", "mkstemp", EACCES, 0, Temporary::named},
    {"open_unnamed_no_permission", "open_unnamed", EACCES, 0, Temporary::unnamed},
    {"open_unnamed_read_only_file_system", "open_unnamed", EROFS, 0, Temporary::unnamed},
    {"open_unnamed_quota", "open_unnamed", EDQUOT, 0, Temporary::unnamed},
    {"write_disk_full", "write", ENOSPC},
    {"write_disk_full_after_a_short_write", "write", ENOSPC, 1},
    {"write_io_error", "write", EIO},
    {"fsync_io_error", "fsync", EIO},
    {"fsync_disk_full", "fsync", ENOSPC},
    {"link_io_error", "link", EIO, 0, Temporary::unnamed},
    {"link_disk_full", "link", ENOSPC, 0, Temporary::unnamed},
    {"link_every_name_taken", "link", EEXIST, 0, Temporary::unnamed},
    {"close_io_error", "close", EIO},
    {"close_disk_full", "close", ENOSPC},
    {"rename_io_error", "rename", EIO},
    {"rename_read_only_file_system", "rename", EROFS},
};

struct FaultCase {
    Fault fault;
    Temporary temporary;
};

std::vector<FaultCase> fault_cases()
{
    std::vector<FaultCase> cases;
    for (const Fault &fault : faults)
        for (const Temporary temporary : {Temporary::unnamed, Temporary::named})
            if (!fault.only || *fault.only == temporary)
                cases.push_back({fault, temporary});
    return cases;
}

class InjectedFaults : public FileIo, public testing::WithParamInterface<FaultCase> {};

TEST_P(InjectedFaults, LeaveTheOldFileAndNoTemporary)
{
    const Fault &fault = GetParam().fault;
    const std::string call = fault.call;
    int calls = 0;
    // Fails the chosen call once its successful calls are used up; a successful
    // write before a failing one takes only half of what it is given.
    const auto failing = [&] {
        if (calls++ < fault.succeed_first)
            return false;
        errno = fault.error_number;
        return true;
    };
    const FileSystemCalls real = calls_for(GetParam().temporary);
    FileSystemCalls injected = real;
    if (call == "open_unnamed")
        injected.open_unnamed = [&](const char *folder, mode_t mode) {
            return failing() ? -1 : real.open_unnamed(folder, mode);
        };
    if (call == "link")
        injected.link = [&](int fd, const char *to) { return failing() ? -1 : real.link(fd, to); };
    if (call == "mkstemp")
        injected.mkstemp = [&](char *pattern) { return failing() ? -1 : real.mkstemp(pattern); };
    if (call == "write")
        injected.write = [&](int fd, const void *data, std::size_t size) -> ssize_t {
            return failing() ? -1 : real.write(fd, data, (size + 1) / 2);
        };
    if (call == "fsync")
        injected.fsync = [&](int fd) { return failing() ? -1 : real.fsync(fd); };
    if (call == "close")
        injected.close = [&](int fd) {
            // Linux closes the descriptor even when it reports an error.
            real.close(fd);
            return failing() ? -1 : 0;
        };
    if (call == "rename")
        injected.rename = [&](const char *from, const char *to) {
            return failing() ? -1 : real.rename(from, to);
        };
    set_file_system_calls(injected);

    std::string error;
    EXPECT_FALSE(write_file_atomically(target_.string(), new_bytes, error));
    EXPECT_EQ(error, "Die Datei „circuit.json“ konnte nicht geschrieben werden: " +
                         reason(fault.error_number) + ".");
    EXPECT_GT(calls, 0) << "the fault was never reached";
    expect_untouched();
}

INSTANTIATE_TEST_SUITE_P(Calls, InjectedFaults, testing::ValuesIn(fault_cases()),
                         [](const testing::TestParamInfo<FaultCase> &info) {
                             return std::string(info.param.fault.name) +
                                    (info.param.temporary == Temporary::named ? "_named"
                                                                              : "_unnamed");
                         });

// A taken name is drawn again; what was written arrives whole, and the temporary's
// names are the hidden kind that a later write may clear away.
TEST_F(FileIo, ATakenNameForTheUnnamedTemporaryIsDrawnAgain)
{
    const FileSystemCalls real = system_file_calls();
    FileSystemCalls injected = real;
    std::vector<std::string> names;
    injected.link = [&](int fd, const char *to) {
        names.emplace_back(to);
        if (names.size() <= 3) {
            errno = EEXIST;
            return -1;
        }
        return real.link(fd, to);
    };
    set_file_system_calls(injected);
    std::string error;
    ASSERT_TRUE(write_file_atomically(target_.string(), new_bytes, error)) << error;
    EXPECT_EQ(read_whole_file(target_), new_bytes);
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"circuit.json"});
    ASSERT_EQ(names.size(), 4U);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 4U);
    for (const std::string &name : names)
        EXPECT_TRUE(is_temporary_name(fs::path(name).filename().string())) << name;
}

// A writer killed at each step of its write (by SIGKILL, as `kill -9` does) leaves the
// old file whole; the unnamed temporary leaves nothing until it is linked in, the named
// one its file. What is left is cleared by the next write once it is a minute old.
TEST_F(FileIo, AWriterKilledAnywhereLeavesTheOldFileAndNoLastingTemporary)
{
    struct Case {
        const char *killed_in;
        Temporary temporary;
        std::size_t left; // temporaries in the folder after the kill
    };
    const Case cases[] = {
        {"write", Temporary::unnamed, 0}, {"fsync", Temporary::unnamed, 0},
        {"close", Temporary::unnamed, 1}, {"rename", Temporary::unnamed, 1},
        {"write", Temporary::named, 1},   {"fsync", Temporary::named, 1},
        {"close", Temporary::named, 1},   {"rename", Temporary::named, 1},
    };
    const std::string big(1 << 20, 'b');
    std::set<std::string> left; // what the kills so far left beside the target
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.killed_in) +
                     (c.temporary == Temporary::named ? " (named)" : " (unnamed)"));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FileSystemCalls calls = calls_for(c.temporary);
            const auto die = [] { ::kill(::getpid(), SIGKILL); };
            const std::string call = c.killed_in;
            const FileSystemCalls real = calls;
            if (call == "write") // after half of the file
                calls.write = [real, die](int fd, const void *data, std::size_t size) {
                    const ssize_t written = real.write(fd, data, size / 2);
                    die();
                    return written;
                };
            if (call == "fsync")
                calls.fsync = [die](int) {
                    die();
                    return 0;
                };
            if (call == "close")
                calls.close = [die](int) {
                    die();
                    return 0;
                };
            if (call == "rename")
                calls.rename = [die](const char *, const char *) {
                    die();
                    return 0;
                };
            set_file_system_calls(calls);
            std::string error;
            write_file_atomically(target_.string(), big, error);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(read_whole_file(target_), old_bytes);
        std::set<std::string> now = names_in(dir_);
        now.erase("circuit.json");
        // The earlier kills' temporaries are young: another writer's at work, kept.
        EXPECT_TRUE(std::ranges::includes(now, left));
        std::set<std::string> added;
        std::ranges::set_difference(now, left, std::inserter(added, added.end()));
        EXPECT_EQ(added.size(), c.left);
        for (const std::string &name : added)
            EXPECT_TRUE(is_temporary_name(name)) << name;
        left = std::move(now);
    }
    for (const std::string &name : left)
        age(dir_ / name);
    std::string error;
    ASSERT_TRUE(write_file_atomically(target_.string(), new_bytes, error)) << error;
    EXPECT_EQ(read_whole_file(target_), new_bytes);
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"circuit.json"});
}

// Only what is surely a killed writer's temporary goes: this user's regular file with a
// temporary's name, no other link, a minute unchanged; for any target in the folder.
TEST_F(FileIo, AWriteClearsOnlyStaleTemporariesOfItsOwn)
{
    struct Entry {
        const char *name;
        bool aged;
        bool removed;
    };
    const Entry entries[] = {
        {".circuit.json.kallistor-Ab3dE9", true, true},
        {".other.svg.kallistor-zz0ZZ0", true, true},
        {".circuit.json.kallistor-Yb3dE9", false, false}, // another writer's, at work
        {".circuit.json.kallistor-Ab3dE", true, false},   // five letters
        {".circuit.json.kallistor-Ab3dE_", true, false},
        {"circuit.json.kallistor-Ab3dE9", true, false}, // not hidden
        {".circuit.json.XXXXXX", true, false},
        {".kallistor-Ab3dE9", true, false}, // no target's name
    };
    for (const Entry &e : entries) {
        put(dir_ / e.name, "left\n");
        if (e.aged)
            age(dir_ / e.name);
    }
    // Files that only look like temporaries: a link to the user's file, a second name of
    // one, a folder.
    fs::create_symlink("circuit.json", dir_ / ".link.kallistor-Ab3dE9");
    put(dir_ / "kept.txt", "kept\n");
    fs::create_hard_link(dir_ / "kept.txt", dir_ / ".kept.txt.kallistor-Ab3dE9");
    fs::create_directory(dir_ / ".folder.kallistor-Ab3dE9");
    for (const char *name :
         {".link.kallistor-Ab3dE9", ".kept.txt.kallistor-Ab3dE9", ".folder.kallistor-Ab3dE9"})
        age(dir_ / name);

    std::string error;
    ASSERT_TRUE(write_file_atomically(target_.string(), new_bytes, error)) << error;
    for (const Entry &e : entries)
        EXPECT_EQ(fs::exists(dir_ / e.name), !e.removed) << e.name;
    for (const char *name :
         {".link.kallistor-Ab3dE9", ".kept.txt.kallistor-Ab3dE9", ".folder.kallistor-Ab3dE9"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir_ / name))) << name;
    EXPECT_EQ(read_whole_file(dir_ / "kept.txt"), "kept\n");
}

TEST_F(FileIo, ShortWritesAndInterruptionsStillWriteTheWholeFile)
{
    const FileSystemCalls real = system_file_calls();
    FileSystemCalls injected = real;
    int calls = 0;
    injected.write = [&](int fd, const void *data, std::size_t size) -> ssize_t {
        if (++calls % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        return real.write(fd, data, std::min<std::size_t>(size, 777));
    };
    set_file_system_calls(injected);
    ::chmod(target_.c_str(), 0640);

    std::string error;
    ASSERT_TRUE(write_file_atomically(target_.string(), new_bytes, error)) << error;
    EXPECT_EQ(read_whole_file(target_), new_bytes);
    EXPECT_GT(calls, 10);
    EXPECT_EQ(mode_of(target_), 0640U) << "the replaced file's permissions are kept";
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"circuit.json"});
}

TEST_F(FileIo, ANewFileGetsTheUsualPermissionsLessTheUmask)
{
    const mode_t previous = ::umask(027);
    std::string error;
    const bool written = write_file_atomically((dir_ / "new.svg").string(), new_bytes, error);
    ::umask(previous);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(read_whole_file(dir_ / "new.svg"), new_bytes);
    EXPECT_EQ(mode_of(dir_ / "new.svg"), 0640U);
}

TEST_F(FileIo, AReadOnlyFileIsNotReplaced)
{
    ::chmod(target_.c_str(), 0444);
    std::string error;
    EXPECT_FALSE(write_file_atomically(target_.string(), new_bytes, error));
    EXPECT_EQ(error,
              "Die Datei „circuit.json“ konnte nicht geschrieben werden: " + reason(EACCES) + ".");
    expect_untouched();
    EXPECT_EQ(mode_of(target_), 0444U);
}

TEST_F(FileIo, NoRegularFileIsReplaced)
{
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir_ / "folder");
    struct Case {
        fs::path path;
        const char *kind;
    };
    std::vector<Case> cases = {{dir_ / "fifo", "eine benannte Pipe (FIFO)"},
                               {dir_ / "folder", "ein Ordner"}};
    // A device node of our own first: a regression stops there, before /dev/null.
    if (::mknod((dir_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        cases.push_back({dir_ / "null", "ein Gerät"});
    for (const Case &c : cases) {
        std::string error;
        ASSERT_FALSE(write_file_atomically(c.path.string(), new_bytes, error)) << c.path;
        EXPECT_EQ(error, "Die Datei „" + c.path.filename().string() +
                             "“ konnte nicht geschrieben werden: Sie ist keine gewöhnliche "
                             "Datei, sondern " +
                             c.kind + ".");
    }
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_EQ(names_in(dir_).size(), cases.size() + 1) << "no temporary left";

    std::string error;
    EXPECT_FALSE(write_file_atomically("/dev/null", new_bytes, error));
    EXPECT_NE(error.find("sondern ein Gerät"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(FileIo, ASymbolicLinkIsWrittenThroughAndStays)
{
    fs::create_directory(dir_ / "links");
    fs::create_symlink("../circuit.json", dir_ / "links" / "relative");
    fs::create_symlink(dir_ / "links" / "relative", dir_ / "chained");
    fs::create_symlink("later.json", dir_ / "dangling");

    std::string error;
    ASSERT_TRUE(write_file_atomically((dir_ / "chained").string(), new_bytes, error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir_ / "chained"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "links" / "relative"));
    EXPECT_EQ(fs::read_symlink(dir_ / "links" / "relative"), "../circuit.json");
    EXPECT_EQ(read_whole_file(target_), new_bytes);
    EXPECT_EQ(names_in(dir_ / "links"), std::set<std::string>{"relative"});

    // A link to nothing yet makes its target, as the shell's > does.
    ASSERT_TRUE(write_file_atomically((dir_ / "dangling").string(), old_bytes, error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
    EXPECT_EQ(read_whole_file(dir_ / "later.json"), old_bytes);

    fs::create_symlink("loop", dir_ / "loop");
    EXPECT_FALSE(write_file_atomically((dir_ / "loop").string(), new_bytes, error));
    EXPECT_NE(error.find(reason(ELOOP)), std::string::npos) << error;
}

TEST_F(FileIo, AFileOfTheUserNamedLikeATemporaryIsLeftAlone)
{
    const std::string part = "the user's own file\n";
    for (const char *name : {"circuit.json.part", "circuit.json.tmp", ".circuit.json.XXXXXX"})
        put(dir_ / name, part);
    std::string error;
    ASSERT_TRUE(write_file_atomically(target_.string(), new_bytes, error)) << error;
    EXPECT_EQ(read_whole_file(target_), new_bytes);
    for (const char *name : {"circuit.json.part", "circuit.json.tmp", ".circuit.json.XXXXXX"})
        EXPECT_EQ(read_whole_file(dir_ / name), part) << name;
    EXPECT_EQ(names_in(dir_).size(), 4U);
}

TEST_F(FileIo, AFullFileSystemKeepsTheOldFile)
{
    const test::FullFileSystem full;
    if (!full.mounted())
        GTEST_SKIP() << full.reason();
    full.put("circuit.json", old_bytes);
    full.fill();
    std::string error;
    EXPECT_FALSE(write_file_atomically((full.dir() / "circuit.json").string(),
                                       std::string(40000, 'x'), error));
    EXPECT_NE(error.find("Kein Platz mehr auf dem Gerät"), std::string::npos) << error;
    EXPECT_EQ(read_whole_file(full.dir() / "circuit.json"), old_bytes);
    EXPECT_EQ(names_in(full.dir()), (std::set<std::string>{"circuit.json", "filler"}));
}

// The system's own reason: a read-only file system says so, whether the file is there
// or not; a file without write permission is kept as always.
TEST_F(FileIo, AReadOnlyFileSystemSaysSo)
{
    const test::FullFileSystem read_only;
    if (!read_only.mounted())
        GTEST_SKIP() << read_only.reason();
    read_only.put("circuit.json", old_bytes);
    read_only.put("kept.json", old_bytes);
    fs::permissions(read_only.dir() / "kept.json", fs::perms::owner_read);
    ASSERT_TRUE(read_only.make_read_only());
    struct Case {
        const char *name;
        int error_number;
    };
    for (const Case &c :
         {Case{"circuit.json", EROFS}, Case{"new.json", EROFS}, Case{"kept.json", EACCES}}) {
        std::string error;
        EXPECT_FALSE(write_file_atomically((read_only.dir() / c.name).string(), new_bytes, error));
        EXPECT_EQ(error, "Die Datei „" + std::string(c.name) +
                             "“ konnte nicht geschrieben werden: " + reason(c.error_number) + ".");
    }
    EXPECT_EQ(read_whole_file(read_only.dir() / "circuit.json"), old_bytes);
    EXPECT_EQ(names_in(read_only.dir()), (std::set<std::string>{"circuit.json", "kept.json"}));
}

// /proc/self/fd/N (and /dev/stdout, a link to it) names an open descriptor, which
// readlink answers with "pipe:[...]" or "... (deleted)": the kernel's view decides.
TEST_F(FileIo, LinksToOpenDescriptorsAreTakenAsTheKernelTakesThem)
{
    const auto proc_path = [](int fd) { return "/proc/self/fd/" + std::to_string(fd); };
    std::array<int, 2> ends{};
    ASSERT_EQ(::pipe(ends.data()), 0);
    const FileDescriptor read_end(ends[0]);
    const FileDescriptor write_end(ends[1]);
    put(dir_ / "gone.json", old_bytes);
    const FileDescriptor gone(::open((dir_ / "gone.json").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(gone.valid());
    fs::remove(dir_ / "gone.json");
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {proc_path(write_end.get()),
         "Sie ist keine gewöhnliche Datei, sondern eine benannte Pipe (FIFO)."},
        {proc_path(gone.get()),
         "Sie hat keinen Namen im Dateisystem mehr (eine gelöschte Datei, die noch geöffnet ist)."},
    };
    for (const Case &c : cases) {
        std::string error;
        std::string why;
        EXPECT_FALSE(write_file_atomically(c.path, new_bytes, error, &why)) << c.path;
        EXPECT_EQ(why, c.reason) << c.path;
    }
    expect_untouched();

    // A file with a name is the file itself.
    const FileDescriptor named(::open(target_.c_str(), O_RDONLY | O_CLOEXEC));
    std::string error;
    ASSERT_TRUE(write_file_atomically(proc_path(named.get()), new_bytes, error)) << error;
    EXPECT_EQ(read_whole_file(target_), new_bytes);
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"circuit.json"});
}

TEST_F(FileIo, ReadingGivesTheWholeRegularFile)
{
    const FileRead read = read_regular_file(target_.string(), old_bytes.size());
    ASSERT_EQ(read.outcome, FileRead::Outcome::read) << read.reason;
    EXPECT_EQ(read.bytes, old_bytes);
    EXPECT_EQ(read.kind, FileKind::regular);

    put(dir_ / "empty", "");
    EXPECT_EQ(read_regular_file((dir_ / "empty").string(), 10).outcome, FileRead::Outcome::read);
}

TEST_F(FileIo, AFileOverTheBoundIsTooLarge)
{
    const FileRead read = read_regular_file(target_.string(), old_bytes.size() - 1);
    EXPECT_EQ(read.outcome, FileRead::Outcome::too_large);
    EXPECT_EQ(read.size, old_bytes.size());
    EXPECT_EQ(read.bytes, "");
    EXPECT_EQ(read.reason, "Sie ist mit " + std::to_string(old_bytes.size()) +
                               " Bytes zu groß (höchstens " + std::to_string(old_bytes.size() - 1) +
                               " Bytes).");
}

// Each would block or never end if read: the FIFO has no writer, /dev/zero no end.
TEST_F(FileIo, ReadingRefusesAllButRegularFilesWithoutWaiting)
{
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    struct Case {
        std::string path;
        FileKind kind;
        std::string reason;
    };
    const Case cases[] = {
        {(dir_ / "fifo").string(), FileKind::fifo,
         "Sie ist keine gewöhnliche Datei, sondern eine benannte Pipe (FIFO)."},
        {"/dev/zero", FileKind::device, "Sie ist keine gewöhnliche Datei, sondern ein Gerät."},
        {dir_.string(), FileKind::directory,
         "Sie ist keine gewöhnliche Datei, sondern ein Ordner."},
        {(dir_ / "missing").string(), FileKind::missing, reason(ENOENT)},
    };
    for (const Case &c : cases) {
        const FileRead read = read_regular_file(c.path, 1024);
        EXPECT_EQ(read.outcome, FileRead::Outcome::failed) << c.path;
        EXPECT_EQ(read.kind, c.kind) << c.path;
        EXPECT_EQ(read.reason, c.reason) << c.path;
    }
}

TEST_F(FileIo, AnUnreadableFileSaysWhy)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    ::chmod(target_.c_str(), 0);
    const FileRead read = read_regular_file(target_.string(), 1024);
    EXPECT_EQ(read.outcome, FileRead::Outcome::failed);
    EXPECT_EQ(read.reason, reason(EACCES));
}

// A message names the system's reason in the language in use; in English exactly as
// strerror puts it, so that a person can look it up.
TEST(SystemReasons, GermanAndEnglishAsStrerrorSaysIt)
{
    struct Case {
        int error_number;
        const char *german;
    };
    const Case cases[] = {
        {ENOENT, "Datei oder Ordner nicht vorhanden"},
        {EACCES, "Keine Berechtigung"},
        {EPERM, "Vorgang nicht erlaubt"},
        {EISDIR, "Ist ein Ordner"},
        {ENOTDIR, "Kein Ordner"},
        {ENOSPC, "Kein Platz mehr auf dem Gerät"},
        {EDQUOT, "Speicherkontingent überschritten"},
        {EROFS, "Dateisystem nur lesbar"},
        {EIO, "Ein-/Ausgabefehler"},
        {EFBIG, "Datei zu groß"},
        {ENAMETOOLONG, "Dateiname zu lang"},
        {ELOOP, "Zu viele Ebenen symbolischer Verknüpfungen"},
        {EMFILE, "Zu viele offene Dateien"},
        {ENFILE, "Zu viele offene Dateien im System"},
        {EBADF, "Ungültiger Dateideskriptor"},
        {EPIPE, "Unterbrochene Pipe"},
        {ENXIO, "Gerät oder Adresse nicht vorhanden"},
        {ETXTBSY, "Programmdatei in Gebrauch"},
        {EEXIST, "Die Datei ist schon vorhanden"},
        {EINVAL, "Ungültiges Argument"},
        {ENOMEM, "Nicht genügend Hauptspeicher"},
        {EXDEV, "Verknüpfung über Gerätegrenzen hinweg unzulässig"},
        {EBUSY, "Gerät oder Betriebsmittel belegt"},
        {EAGAIN, "Betriebsmittel vorübergehend nicht verfügbar"},
        {EINTR, "Unterbrochener Systemaufruf"},
        {ENODEV, "Gerät nicht vorhanden"},
        {ESPIPE, "Unzulässige Positionierung"},
        {ENOTEMPTY, "Ordner nicht leer"},
        {EOVERFLOW, "Wert zu groß für den Datentyp"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(system_reason(c.error_number), c.german) << c.error_number;
    {
        const test::InLanguage english(Language::english);
        ASSERT_TRUE(english.found());
        // The tests run in the C locale, where strerror speaks English.
        for (const Case &c : cases)
            EXPECT_EQ(system_reason(c.error_number), std::system_category().message(c.error_number))
                << c.german;
    }
    // An error no file meets is strerror's text with its number, in either language.
    EXPECT_EQ(system_reason(ECHILD),
              std::system_category().message(ECHILD) + " (errno " + std::to_string(ECHILD) + ")");
}

} // namespace
} // namespace kallistor
