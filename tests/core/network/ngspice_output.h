/*
 * Turns an ASCII raw file into one set of potentials per network, reading it once from top to
 * bottom. The header gives the number of variables, the table below it assigns each variable index
 * to a network and node, and the values then follow in index order, one line each. The steps
 * cannot be reordered, since a value is matched to its node by position alone. A failed check
 * gives up the whole file, not just the network concerned.
 */
#pragma once

// Reading back the ASCII raw file that the deck of netlist_deck makes ngspice write.

#include "network/node_equations.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kallistor::test {

namespace detail {

inline bool read_double(std::string_view text, double &value)
{
    // std::from_chars does not skip leading white space, so padding before a number has to go
    // first.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end != text.data();
}

// "v(c12_7)" gives network 12, node 7; anything else (intermediate nodes, branch
// currents, the frequency) gives false.
inline bool node_of(const std::string &name, std::size_t &network, int &node)
{
    // rfind from position 0 tests the prefix only. An empty name fails here, so back() is not
    // reached for it.
    if (name.rfind("v(c", 0) != 0 || name.back() != ')')
        return false;
    const std::size_t underscore = name.find('_');
    if (underscore == std::string::npos)
        return false;
    // The 3 skips "v(c" and the 2 leaves out the underscore and the bracket: in "v(c12_7)" the
    // underscore is at 5, which gives "12" and 8 - 5 - 2 = 1 character, "7".
    const std::string_view number_text(name.data() + 3, underscore - 3);
    const std::string_view node_text(name.data() + underscore + 1, name.size() - underscore - 2);
    const auto [a, ea] =
        std::from_chars(number_text.data(), number_text.data() + number_text.size(), network);
    const auto [b, eb] =
        std::from_chars(node_text.data(), node_text.data() + node_text.size(), node);
    return ea == std::errc{} && eb == std::errc{} && a == number_text.data() + number_text.size() &&
           b == node_text.data() + node_text.size() && node >= 1 && node < node_count;
}

} // namespace detail

// The potentials of nodes 1 ... 11 of each of `networks` networks (node 0 is ground,
// 0 V). Empty when the file is missing, malformed or lacks a node.
inline std::vector<NodePotentials> read_ngspice_potentials(const std::string &path,
                                                           std::size_t networks)
{
    std::ifstream in(path);
    std::string line;
    std::size_t variable_count = 0;
    while (std::getline(in, line) && line != "Variables:") {
        if (line.rfind("No. Variables:", 0) == 0)
            variable_count = std::strtoul(line.c_str() + 14, nullptr, 10);
    }
    // A file that cannot be opened also ends here, because the loop body above then never runs.
    if (variable_count == 0)
        return {};

    struct Slot {
        std::size_t network = 0;
        int node = 0;
        bool used = false;
    };
    std::vector<Slot> slots(variable_count);
    for (std::size_t v = 0; v < variable_count; ++v) {
        if (!std::getline(in, line))
            return {};
        std::istringstream fields(line);
        std::size_t index = 0;
        std::string name;
        if (!(fields >> index >> name) || index >= variable_count)
            return {};
        Slot &slot = slots[index];
        // The bound on the network keeps the later indexing of result and seen in range.
        slot.used = detail::node_of(name, slot.network, slot.node) && slot.network < networks;
    }
    if (!std::getline(in, line) || line != "Values:")
        return {};

    std::vector<NodePotentials> result(networks);
    std::vector<int> seen(networks, 0);
    for (std::size_t v = 0; v < variable_count; ++v) {
        if (!std::getline(in, line))
            return {};
        // The first value follows the point index: " 0\t5.0e+01,0.0e+00".
        const std::size_t tab = line.find('\t');
        const std::size_t comma = line.find(',');
        if (tab == std::string::npos || comma == std::string::npos || comma < tab)
            return {};
        double re = 0;
        double im = 0;
        if (!detail::read_double(std::string_view(line).substr(tab + 1, comma - tab - 1), re) ||
            !detail::read_double(std::string_view(line).substr(comma + 1), im))
            return {};
        // Unused variables still had their line read and checked, which keeps v in step with the
        // file.
        if (slots[v].used) {
            result[slots[v].network][slots[v].node] = {re, im};
            ++seen[slots[v].network];
        }
    }
    for (const int count : seen)
        if (count != node_count - 1)
            return {};
    return result;
}

} // namespace kallistor::test
