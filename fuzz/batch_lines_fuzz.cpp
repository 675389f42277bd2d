// The --batch line reader (DescriptorReader::read_line) on any input, with any line
// bound, across its 64 KiB buffer: it gives the input's lines in order without their
// '\n', no empty line after a last line end, each line whole up to the bound and cut to
// bound + 1 bytes beyond it, and then nothing more.
//
// The first byte sets the bound (0 to 255 bytes), the second how often the rest is
// repeated (1 to 32 times), so that inputs of a few KiB reach past the buffer.

#include "fuzz_check.h"

#include "cli/calc_input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t limit = data[0];
    const std::size_t repeats = 1U + data[1] % 32U;
    const std::string_view piece(reinterpret_cast<const char *>(data + 2), size - 2);
    std::string input;
    for (std::size_t i = 0; i < repeats; ++i)
        input += piece;

    std::vector<std::string> expected;
    std::string_view rest = input;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        expected.emplace_back(rest.substr(0, std::min(end, limit + 1)));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }

    const int fd = ::memfd_create("lines", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size()));
    FUZZ_CHECK(::lseek(fd, 0, SEEK_SET) == 0);
    kallistor::calc::DescriptorReader reader(fd);
    std::vector<std::string> lines;
    std::string line;
    while (reader.read_line(line, limit)) {
        lines.push_back(line);
        FUZZ_CHECK(lines.size() <= expected.size());
    }
    FUZZ_CHECK(!reader.read_line(line, limit));
    FUZZ_CHECK(reader.error() == 0);
    FUZZ_CHECK(lines == expected);
    ::close(fd);
    return 0;
}
