#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A command line from any bytes: the arguments are the pieces between NUL bytes (an
// argument cannot hold one), at most 64 of them.
inline std::vector<std::string_view> arguments_of(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::string_view> arguments;
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    while (!rest.empty() && arguments.size() < 64) {
        const std::size_t end = rest.find('\0');
        arguments.push_back(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return arguments;
}
