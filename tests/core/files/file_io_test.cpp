#include "files/file_io.h"

#include "full_file_system.h"
#include "../in_language.h"
#include "test_text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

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

// Which call fails how, and after how many successful calls of it.
struct Fault {
    const char *name;
    const char *call;
    int error_number;
    int succeed_first = 0;
};

const Fault faults[] = {
    {"mkstemp_no_permission", "mkstemp", EACCES},
    {"write_disk_full", "write", ENOSPC},
    {"write_disk_full_after_a_short_write", "write", ENOSPC, 1},
    {"write_io_error", "write", EIO},
    {"fsync_io_error", "fsync", EIO},
    {"fsync_disk_full", "fsync", ENOSPC},
    {"close_io_error", "close", EIO},
    {"close_disk_full", "close", ENOSPC},
    {"rename_io_error", "rename", EIO},
    {"rename_read_only_file_system", "rename", EROFS},
};

class InjectedFaults : public FileIo, public testing::WithParamInterface<Fault> {};

TEST_P(InjectedFaults, LeaveTheOldFileAndNoTemporary)
{
    const Fault &fault = GetParam();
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
    FileSystemCalls injected = system_file_calls();
    const FileSystemCalls real = system_file_calls();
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
    expect_untouched();
}

INSTANTIATE_TEST_SUITE_P(Calls, InjectedFaults, testing::ValuesIn(faults),
                         [](const testing::TestParamInfo<Fault> &info) {
                             return std::string(info.param.name);
                         });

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
    EXPECT_EQ(error, "Die Datei „circuit.json“ konnte nicht geschrieben werden: " +
                         reason(EACCES) + ".");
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
                             "Datei, sondern " + c.kind + ".");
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
                               " Bytes zu groß (höchstens " +
                               std::to_string(old_bytes.size() - 1) + " Bytes).");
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
        {dir_.string(), FileKind::directory, "Sie ist keine gewöhnliche Datei, sondern ein Ordner."},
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
    EXPECT_EQ(system_reason(ECHILD), std::system_category().message(ECHILD) + " (errno " +
                                         std::to_string(ECHILD) + ")");
}

} // namespace
} // namespace kallistor
