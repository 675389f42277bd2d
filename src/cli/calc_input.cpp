#include "cli/calc_input.h"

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
    if (error_ != 0)
        return traits_type::eof();
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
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

} // namespace kallistor::calc
