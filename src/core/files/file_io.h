#pragma once

// Reading and writing whole files so that no data is lost (POSIX).
//
// Reading opens regular files only: a FIFO without a writer, a terminal or a device
// such as /dev/zero would block or never end, so it is refused before the first read.
// Writing replaces a file whole or not at all: a temporary file in the target's
// folder is written, flushed to the disk and renamed over the target; after any
// failure the old file is untouched and the temporary is gone, and a kill leaves no
// temporary behind where the file system has unnamed files.
//
// Texts are in the language in use, with the system's reason (system_reason) where the
// system refused.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kallistor {

// What a path names, as far as reading and writing care.
enum class FileKind { missing, regular, directory, fifo, device, socket, other };

// Why the system refused, for an errno value: in the language in use for the errors a
// file, a folder or a stream can meet ("Keine Berechtigung", in English "Permission
// denied", as strerror says it), otherwise strerror's English text with the number.
std::string system_reason(int error_number);

// "ein Verzeichnis", "eine benannte Pipe (FIFO)", ... for "sondern ...".
std::string_view file_kind_text(FileKind kind);

// A descriptor closed with its owner.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    FileDescriptor(FileDescriptor &&other) noexcept : fd_(other.release()) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    ~FileDescriptor();

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    int release();

private:
    int fd_ = -1;
};

// A regular file opened for reading (blocking reads), or why not.
struct OpenedFile {
    FileDescriptor fd;                 // valid when opened
    std::string reason;                // otherwise: one German sentence or the system's reason
    FileKind kind = FileKind::missing; // what the path named (regular when opened)
    std::uintmax_t size = 0;           // bytes, as the file system says when it was opened
};

// Opens `path` with O_RDONLY | O_NONBLOCK | O_CLOEXEC (which never waits for a FIFO's
// writer), refuses anything but a regular file, then switches to blocking reads.
OpenedFile open_regular_file(const std::string &path);

struct FileRead {
    enum class Outcome {
        read,      // `bytes` holds the whole file
        failed,    // `reason` says why: cannot open, not a regular file, read error
        too_large, // more than max_bytes; `size` holds its size (at least max_bytes + 1)
    };
    Outcome outcome = Outcome::failed;
    std::string bytes;
    std::string reason;
    FileKind kind = FileKind::missing;
    std::uintmax_t size = 0;
};

// The whole regular file at `path`, reading no more than max_bytes + 1 bytes of it.
FileRead read_regular_file(const std::string &path, std::size_t max_bytes);

// Writes `bytes` to `path` whole or not at all; false with a German text naming the
// file and the reason in `error`:
// - A symbolic link is followed: its final target is replaced in the target's own
//   folder and the link stays as it is.
// - An existing target must be a regular file the user may write (some write
//   permission bit set, and writable for this user); a device, FIFO, socket or
//   folder is refused and left alone, also when it is reached through one of
//   /proc's links to an open descriptor (/dev/stdout into a pipe).
// - The temporary has no name while it is written (O_TMPFILE in the target's folder),
//   so that a process killed meanwhile leaves nothing behind; it gets a hidden name
//   (see temporary_infix) only to be renamed over the target. Where the file
//   system has no unnamed files, a named one from mkstemp under the same kind of name
//   is written instead.
// - The temporary gets the old file's permissions, or 0666 less the umask for a new
//   file; it is written in full (short writes and EINTR continued), fsync'd, renamed
//   over the target, and the folder is fsync'd.
// - Any failure up to the rename leaves the old file byte for byte and removes the
//   temporary.
// - A temporary of this kind that a killed writer left in the folder, owned by this
//   user and unchanged for stale_temporary_seconds, is removed by the next write into
//   that folder.
// `reason`, when given, receives the reason alone (the end of `error`), for callers
// that word the sentence themselves.
bool write_file_atomically(const std::string &path, std::string_view bytes, std::string &error,
                           std::string *reason = nullptr);

// The hidden names of the temporaries: "." + the target's name (at most 200 bytes of
// it) + temporary_infix + six letters or digits. Another writer's temporary may be
// that old while its disk is slow; a minute is far beyond any write of this program.
inline constexpr std::string_view temporary_infix = ".kallistor-";
inline constexpr int stale_temporary_seconds = 60;

// True when `name` (a name within a folder, no slash) is one that write_file_atomically
// gives its temporaries.
bool is_temporary_name(std::string_view name);

// The system calls write_file_atomically makes, replaceable by tests to inject
// faults (set errno and return -1). Not for changing while a write runs.
struct FileSystemCalls {
    // open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode): an unnamed file.
    std::function<int(const char *folder, mode_t mode)> open_unnamed;
    // Gives the unnamed file `fd` the name `to` (linkat through /proc/self/fd).
    std::function<int(int fd, const char *to)> link;
    std::function<int(char *pattern)> mkstemp;
    std::function<ssize_t(int fd, const void *data, std::size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<int(const char *from, const char *to)> rename;
};

// The real calls.
FileSystemCalls system_file_calls();

// Installs `calls` for write_file_atomically and returns the ones in use before.
FileSystemCalls set_file_system_calls(FileSystemCalls calls);

} // namespace kallistor
