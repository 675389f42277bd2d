/*
 * Circuit text and JSON objects go on to the circuit file reader, and a descriptor is turned into
 * buffered lines. underflow() refills one buffer, and read_line() takes runs from it through the
 * same get pointers, so both can be mixed on one input.
 */
#include "cli/calc_input.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

#include <cerrno>

namespace kallistor::calc {

void apply_input(const nlohmann::json &input, Calculator &calculator)
{
    apply_circuit_json(input, calculator);
}

void calculator_from_text(std::string_view text, const Calculator &start_up, Calculator &calculator)
{
    read_circuit_into(text, start_up, calculator);
}

DescriptorReader::int_type DescriptorReader::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    // After a failed read the descriptor is not tried again, so error() keeps the first errno.
    if (error_ != 0)
        return traits_type::eof();
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        // A signal interrupted the read before any byte came; this is no error.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error_ = errno;
        if (got <= 0)
            return traits_type::eof();
        setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
        return traits_type::to_int_type(*gptr());
    }
}

bool DescriptorReader::read_line(std::string &line, std::size_t limit)
{
    line.clear();
    bool any = false;
    for (;;) {
        // A last line without a line feed still counts, since any is already true.
        if (gptr() == egptr() && traits_type::eq_int_type(underflow(), traits_type::eof()))
            return any;
        any = true;
        const char *begin = gptr();
        const auto available = static_cast<std::size_t>(egptr() - begin);
        const auto *end = static_cast<const char *>(std::memchr(begin, '\n', available));
        const std::size_t length =
            end != nullptr ? static_cast<std::size_t>(end - begin) : available;
        // With limit 10, a 25-byte line leaves 11 bytes here, which shows it was too long.
        if (line.size() <= limit)
            line.append(begin, std::min(length, limit + 1 - line.size()));
        // The buffer holds 64 KiB, so the step fits an int.
        gbump(static_cast<int>(length + (end != nullptr ? 1 : 0)));
        if (end != nullptr)
            return true;
    }
}

} // namespace kallistor::calc
