#pragma once

// A real, nearly full file system for the tests of writing onto a full disk (or onto
// a read-only one): a tmpfs of 64 KiB mounted on a fresh folder (root only; elsewhere
// the tests skip).
// Shared by the tests of the file module, of kallistor-calc and of the window.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace kallistor::test {

// Writes `bytes` as the whole file at `path`.
inline void put(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names of the entries of `dir`: what a write left behind.
inline std::set<std::string> names_in(const std::filesystem::path &dir)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

class FullFileSystem {
public:
    FullFileSystem()
    {
        static std::atomic<int> counter{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("kallistor-full-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
        if (::mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
            reason_ = "cannot mount a 64 KiB tmpfs (needs root): " +
                      std::system_category().message(errno);
            std::filesystem::remove(dir_);
            return;
        }
        mounted_ = true;
    }
    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;
    ~FullFileSystem()
    {
        if (mounted_)
            ::umount2(dir_.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    [[nodiscard]] bool mounted() const { return mounted_; }
    [[nodiscard]] const std::string &reason() const { return reason_; }
    [[nodiscard]] const std::filesystem::path &dir() const { return dir_; }

    // Writes `bytes` to `name` in the file system (before it is filled).
    void put(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }

    // Fills the file system to the last byte, then frees `left` bytes (a multiple
    // of the 4 KiB page), so that a larger write first succeeds in part and then
    // fails with ENOSPC.
    void fill(std::size_t left = 4096) const
    {
        const std::string filler_path = (dir_ / "filler").string();
        const int fd = ::open(filler_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return;
        const std::vector<char> block(4096, 'f');
        std::size_t size = 0;
        for (;;) {
            const ssize_t written = ::write(fd, block.data(), block.size());
            if (written <= 0)
                break;
            size += static_cast<std::size_t>(written);
        }
        [[maybe_unused]] const int truncated =
            ::ftruncate(fd, static_cast<off_t>(size > left ? size - left : 0));
        ::close(fd);
    }

    // Makes the file system read-only, its files kept: every write is refused with
    // EROFS. False when the remount fails.
    [[nodiscard]] bool make_read_only() const
    {
        return ::mount("tmpfs", dir_.c_str(), "tmpfs",
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

private:
    std::filesystem::path dir_;
    std::string reason_;
    bool mounted_ = false;
};

} // namespace kallistor::test
