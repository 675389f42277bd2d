#include "files/file_io.h"

#include "language/language.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace kallistor {

namespace {

FileSystemCalls &installed_calls()
{
    static FileSystemCalls calls = system_file_calls();
    return calls;
}

FileKind kind_of(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::regular;
    if (S_ISDIR(mode))
        return FileKind::directory;
    if (S_ISFIFO(mode))
        return FileKind::fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::device;
    if (S_ISSOCK(mode))
        return FileKind::socket;
    return FileKind::other;
}

std::string not_regular(FileKind kind)
{
    return fill_in(i18n("Sie ist keine gewöhnliche Datei, sondern %1."), {file_kind_text(kind)});
}

// The last component of `path`, for messages.
std::string file_name(const std::string &path)
{
    std::string_view name = path;
    while (name.size() > 1 && name.back() == '/')
        name.remove_suffix(1);
    const std::size_t slash = name.rfind('/');
    if (slash != std::string_view::npos && name.size() > 1)
        name.remove_prefix(slash + 1);
    return std::string(name);
}

// The folder holding `path`: "." for a bare name, "/" for a name in the root.
std::string folder_of(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Follows symbolic links from `path` to the path they end at, which need not exist
// (a dangling link makes its target). False with errno ELOOP on a cycle, or with the
// errno of a failing readlink.
bool final_target(std::string path, std::string &target)
{
    // Linux gives up after 40 links as well.
    for (int links = 0; links <= 40; ++links) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            target = std::move(path);
            return true;
        }
        std::vector<char> buffer(PATH_MAX);
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return false;
        if (static_cast<std::size_t>(length) == buffer.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::string link(buffer.data(), static_cast<std::size_t>(length));
        if (link.empty()) {
            errno = ENOENT;
            return false;
        }
        path = link.front() == '/' ? link : folder_of(path) + '/' + link;
    }
    errno = ELOOP;
    return false;
}

// The process's umask without changing it (umask() sets while it reads, which races
// with other threads creating files); from /proc where there is one.
mode_t current_umask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Umask:")) {
            const std::string digits = line.substr(6);
            char *end = nullptr;
            const unsigned long mask = std::strtoul(digits.c_str(), &end, 8);
            if (end != digits.c_str())
                return static_cast<mode_t>(mask & 0777U);
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

bool write_all(const FileSystemCalls &calls, int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = calls.write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            // A regular file takes at least one byte or says why not; never spin.
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

constexpr std::string_view temporary_letters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Six letters or digits for a temporary's name. Only uniqueness matters, and a name
// that is taken is tried again, so a clock stands in where getrandom cannot answer.
std::string random_suffix()
{
    std::array<unsigned char, 6> bytes{};
    if (::getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) !=
        static_cast<ssize_t>(bytes.size())) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        auto mixed = static_cast<unsigned long long>(now.tv_nsec) * 2654435761ULL ^
                     static_cast<unsigned long long>(::getpid());
        for (unsigned char &byte : bytes) {
            byte = static_cast<unsigned char>(mixed);
            mixed = mixed >> 8U | mixed << 56U;
        }
    }
    std::string suffix;
    for (const unsigned char byte : bytes)
        suffix += temporary_letters[byte % temporary_letters.size()];
    return suffix;
}

// Removes from `folder` the temporaries that a killed writer left there: regular files
// with a temporary's name, owned by this user, with no other link, unchanged for
// stale_temporary_seconds. A younger one may be another writer's at work. Failures are
// ignored: the write itself does not depend on this.
void remove_stale_temporaries(const std::string &folder)
{
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const int fd = ::dirfd(dir.get());
    while (const dirent *entry = ::readdir(dir.get())) {
        const char *name = entry->d_name;
        if (!is_temporary_name(name))
            continue;
        struct stat status {};
        if (::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
            status.st_uid != ::geteuid() || status.st_nlink != 1 ||
            now.tv_sec - status.st_mtim.tv_sec < stale_temporary_seconds)
            continue;
        ::unlinkat(fd, name, 0);
    }
}

} // namespace

bool is_temporary_name(std::string_view name)
{
    constexpr std::size_t suffix_length = 6;
    if (name.size() < 2 + temporary_infix.size() + suffix_length || name.front() != '.' ||
        name.find('/') != std::string_view::npos)
        return false;
    const std::string_view suffix = name.substr(name.size() - suffix_length);
    name.remove_suffix(suffix_length);
    return name.ends_with(temporary_infix) &&
           suffix.find_first_not_of(temporary_letters) == std::string_view::npos;
}

std::string system_reason(int error_number)
{
    // The German texts of the errors a file can meet; their English translations say
    // what glibc's strerror says.
    struct Reason {
        int error_number;
        const char *text;
    };
    static constexpr std::array<Reason, 35> reasons{{
        {EPERM, I18N_NOOP("Vorgang nicht erlaubt")},
        {ENOENT, I18N_NOOP("Datei oder Ordner nicht vorhanden")},
        {EINTR, I18N_NOOP("Unterbrochener Systemaufruf")},
        {EIO, I18N_NOOP("Ein-/Ausgabefehler")},
        {ENXIO, I18N_NOOP("Gerät oder Adresse nicht vorhanden")},
        {EBADF, I18N_NOOP("Ungültiger Dateideskriptor")},
        {EAGAIN, I18N_NOOP("Betriebsmittel vorübergehend nicht verfügbar")},
        {ENOMEM, I18N_NOOP("Nicht genügend Hauptspeicher")},
        {EACCES, I18N_NOOP("Keine Berechtigung")},
        {EBUSY, I18N_NOOP("Gerät oder Betriebsmittel belegt")},
        {EEXIST, I18N_NOOP("Die Datei ist schon vorhanden")},
        {EXDEV, I18N_NOOP("Verknüpfung über Gerätegrenzen hinweg unzulässig")},
        {ENODEV, I18N_NOOP("Gerät nicht vorhanden")},
        {ENOTDIR, I18N_NOOP("Kein Ordner")},
        {EISDIR, I18N_NOOP("Ist ein Ordner")},
        {EINVAL, I18N_NOOP("Ungültiges Argument")},
        {ENFILE, I18N_NOOP("Zu viele offene Dateien im System")},
        {EMFILE, I18N_NOOP("Zu viele offene Dateien")},
        {ETXTBSY, I18N_NOOP("Programmdatei in Gebrauch")},
        {EFBIG, I18N_NOOP("Datei zu groß")},
        {ENOSPC, I18N_NOOP("Kein Platz mehr auf dem Gerät")},
        {ESPIPE, I18N_NOOP("Unzulässige Positionierung")},
        {EROFS, I18N_NOOP("Dateisystem nur lesbar")},
        {EMLINK, I18N_NOOP("Zu viele Verknüpfungen")},
        {EPIPE, I18N_NOOP("Unterbrochene Pipe")},
        {ENAMETOOLONG, I18N_NOOP("Dateiname zu lang")},
        {ENOTEMPTY, I18N_NOOP("Ordner nicht leer")},
        {ELOOP, I18N_NOOP("Zu viele Ebenen symbolischer Verknüpfungen")},
        {EOVERFLOW, I18N_NOOP("Wert zu groß für den Datentyp")},
        {EOPNOTSUPP, I18N_NOOP("Vorgang nicht unterstützt")},
        {ESTALE, I18N_NOOP("Veraltete Dateizugriffsnummer")},
        {EDQUOT, I18N_NOOP("Speicherkontingent überschritten")},
        {ENOLCK, I18N_NOOP("Keine Sperren verfügbar")},
        {ETIMEDOUT, I18N_NOOP("Die Zeit für die Verbindung ist abgelaufen")},
        {ENOTCONN, I18N_NOOP("Der Transportendpunkt ist nicht verbunden")},
    }};
    for (const Reason &reason : reasons) {
        if (reason.error_number == error_number)
            return i18n(reason.text);
    }
    // Rare enough to stay untranslated; the number lets a person look it up.
    return std::system_category().message(error_number) + " (errno " +
           std::to_string(error_number) + ")";
}

std::string_view file_kind_text(FileKind kind)
{
    switch (kind) {
    case FileKind::missing:
        return i18n("nicht vorhanden");
    case FileKind::regular:
        return i18n("eine gewöhnliche Datei");
    case FileKind::directory:
        return i18n("ein Ordner");
    case FileKind::fifo:
        return i18n("eine benannte Pipe (FIFO)");
    case FileKind::device:
        return i18n("ein Gerät");
    case FileKind::socket:
        return i18n("ein Socket");
    case FileKind::other:
        break;
    }
    return i18n("etwas anderes");
}

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int FileDescriptor::release()
{
    return std::exchange(fd_, -1);
}

OpenedFile open_regular_file(const std::string &path)
{
    OpenedFile opened;
    // O_NOCTTY: a terminal named as a file must not become the controlling one.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        opened.reason = system_reason(errno);
        return opened;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        opened.reason = system_reason(errno);
        return opened;
    }
    opened.kind = kind_of(status.st_mode);
    if (opened.kind != FileKind::regular) {
        opened.reason = not_regular(opened.kind);
        return opened;
    }
    // A regular file never blocks, but a reader may expect EAGAIN never to come.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        opened.reason = system_reason(errno);
        return opened;
    }
    opened.size = static_cast<std::uintmax_t>(status.st_size);
    opened.fd = std::move(fd);
    return opened;
}

FileRead read_regular_file(const std::string &path, std::size_t max_bytes)
{
    FileRead result;
    OpenedFile opened = open_regular_file(path);
    result.kind = opened.kind;
    if (!opened.fd.valid()) {
        result.reason = std::move(opened.reason);
        return result;
    }
    const auto too_large = [&](std::uintmax_t size) {
        result.outcome = FileRead::Outcome::too_large;
        result.size = size;
        result.reason = fill_in(i18n("Sie ist mit %1 Bytes zu groß (höchstens %2 Bytes)."),
                                {std::to_string(size), std::to_string(max_bytes)});
        return result;
    };
    if (opened.size > max_bytes)
        return too_large(opened.size);
    // The size may change while reading (or be wrong, as in /proc): read up to one
    // byte over the bound and judge by what came.
    const std::size_t bound = max_bytes + 1;
    std::string bytes(std::min<std::uintmax_t>(opened.size + 1, bound), '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() == bound)
                break;
            bytes.resize(std::min(bound, bytes.size() * 2 + 4096));
        }
        const ssize_t got = ::read(opened.fd.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result.reason = system_reason(errno);
            return result;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    if (done > max_bytes)
        return too_large(std::max<std::uintmax_t>(done, opened.size));
    bytes.resize(done);
    result.outcome = FileRead::Outcome::read;
    result.bytes = std::move(bytes);
    return result;
}

bool write_file_atomically(const std::string &path, std::string_view bytes, std::string &error,
                           std::string *reason)
{
    const FileSystemCalls &calls = installed_calls();
    const auto fail = [&](const std::string &why) {
        error = fill_in(i18n("Die Datei „%1“ konnte nicht geschrieben werden: %2"),
                        {file_name(path), why});
        if (!why.empty() && why.back() != '.')
            error += '.';
        if (reason)
            *reason = why;
        return false;
    };
    if (path.empty())
        return fail(system_reason(ENOENT));

    // What the kernel reaches at `path`. It also follows /proc's links to open
    // descriptors, which readlink answers with no path ("pipe:[...]" behind
    // /dev/stdout into a pipe).
    struct stat reached {};
    const bool reachable = ::stat(path.c_str(), &reached) == 0;
    if (!reachable && errno != ENOENT)
        return fail(system_reason(errno));
    if (reachable && kind_of(reached.st_mode) != FileKind::regular)
        return fail(not_regular(kind_of(reached.st_mode)));

    std::string target;
    if (!final_target(path, target))
        return fail(system_reason(errno));

    mode_t mode = 0;
    struct stat status {};
    const bool exists = ::stat(target.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        return fail(system_reason(errno));
    // A file reached through /proc whose name is gone: a new file under the name
    // readlink gives ("... (deleted)") would not be the one meant.
    if (reachable != exists ||
        (exists && (status.st_dev != reached.st_dev || status.st_ino != reached.st_ino)))
        return fail(i18n("Sie hat keinen Namen im Dateisystem mehr (eine gelöschte Datei, die "
                         "noch geöffnet ist)."));
    if (exists) {
        const FileKind kind = kind_of(status.st_mode);
        if (kind != FileKind::regular)
            return fail(not_regular(kind));
        // Root may write any file; a file without any write permission is still
        // meant to be kept. Otherwise the system says why not (a read-only file
        // system, too).
        if ((status.st_mode & 0222U) == 0)
            return fail(system_reason(EACCES));
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return fail(system_reason(errno));
        mode = status.st_mode & 07777U;
    } else {
        mode = 0666U & ~current_umask();
    }

    const std::string folder = folder_of(target);
    remove_stale_temporaries(folder);
    // The target's name is cut so that a temporary's stays within the 255 bytes of a
    // file name.
    const std::string stem =
        folder + "/." + file_name(target).substr(0, 200) + std::string(temporary_infix);
    std::string temporary; // its name, once it has one
    int fd = calls.open_unnamed(folder.c_str(), mode);
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        // EOPNOTSUPP or EINVAL: the file system has no unnamed files; EISDIR: the kernel
        // does not know them. Any other refusal would meet a named temporary as well.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return fail(system_reason(errno));
        temporary = stem + "XXXXXX";
        fd = calls.mkstemp(temporary.data());
        if (fd < 0)
            return fail(system_reason(errno));
    }
    const auto abandon = [&](int error_number, bool still_open) {
        if (still_open)
            calls.close(fd);
        if (!temporary.empty())
            ::unlink(temporary.c_str());
        return fail(system_reason(error_number));
    };
    if (::fchmod(fd, mode) != 0)
        return abandon(errno, true);
    if (exists && (status.st_uid != ::geteuid() || status.st_gid != ::getegid())) {
        // Keeping the owner works for root only; anyone else makes the file their own,
        // as an editor does.
        [[maybe_unused]] const int ignored = ::fchown(fd, status.st_uid, status.st_gid);
    }
    if (!write_all(calls, fd, bytes))
        return abandon(errno, true);
    if (calls.fsync(fd) != 0)
        return abandon(errno, true);
    if (unnamed) {
        // A link never replaces a name, so the file gets a fresh one of its own and is
        // renamed from there; a name that is taken is drawn again.
        for (int attempt = 0;; ++attempt) {
            std::string name = stem + random_suffix();
            if (calls.link(fd, name.c_str()) == 0) {
                temporary = std::move(name);
                break;
            }
            if (errno != EEXIST || attempt == 99)
                return abandon(errno, true);
        }
    }
    // Linux closes the descriptor even when close reports an error: never twice.
    if (calls.close(fd) != 0)
        return abandon(errno, false);
    if (calls.rename(temporary.c_str(), target.c_str()) != 0)
        return abandon(errno, false);

    // The rename itself reaches the disk with the folder's entry.
    const FileDescriptor folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_fd.valid())
        return fail(system_reason(errno));
    // Some file systems cannot sync a folder (EINVAL): nothing more to do there.
    if (calls.fsync(folder_fd.get()) != 0 && errno != EINVAL)
        return fail(system_reason(errno));
    return true;
}

FileSystemCalls system_file_calls()
{
    FileSystemCalls calls;
    calls.open_unnamed = [](const char *folder, mode_t mode) {
        // The name comes through /proc (see link); without it, as without O_TMPFILE.
        if (::access("/proc/self/fd", X_OK) != 0) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    };
    calls.link = [](int fd, const char *to) {
        // linkat(fd, "", ..., AT_EMPTY_PATH) would need CAP_DAC_READ_SEARCH.
        const std::string from = "/proc/self/fd/" + std::to_string(fd);
        return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to, AT_SYMLINK_FOLLOW);
    };
    calls.mkstemp = [](char *pattern) { return ::mkostemp(pattern, O_CLOEXEC); };
    calls.write = [](int fd, const void *data, std::size_t size) {
        return ::write(fd, data, size);
    };
    calls.fsync = [](int fd) { return ::fsync(fd); };
    calls.close = [](int fd) { return ::close(fd); };
    calls.rename = [](const char *from, const char *to) { return ::rename(from, to); };
    return calls;
}

FileSystemCalls set_file_system_calls(FileSystemCalls calls)
{
    return std::exchange(installed_calls(), std::move(calls));
}

} // namespace kallistor
