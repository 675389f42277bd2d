#include "network/netlist.h"

#include "circuit/complex_ops.h"
#include "circuit/network_facts.h"
#include "network/physical_network.h"

#include <array>
#include <charconv>
#include <initializer_list>

namespace kallistor {

namespace {

// Locale-free, and exact enough for ngspice, which reads doubles.
std::string number(Real x)
{
    std::array<char, 64> buffer;
    const auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<double>(x));
    return ec == std::errc{} ? std::string(buffer.data(), end) : std::string("0");
}

std::string node(std::string_view prefix, int k)
{
    if (k == 0)
        return "0";
    std::string name(prefix);
    name += std::to_string(k);
    return name;
}

// Appends the parts and a line end. (Chains of std::string operator+ trip a false
// -Wrestrict of GCC 12.)
void append_line(std::string &deck, std::initializer_list<std::string_view> parts)
{
    for (const std::string_view part : parts)
        deck.append(part);
    deck += '\n';
}

bool equals(Complex a, Complex b)
{
    return a.re == b.re && a.im == b.im;
}

void append_branch(std::string &deck, const NetworkBranch &branch, Complex y, Link link,
                   std::string_view prefix)
{
    std::string suffix = branch.name;
    suffix += '_';
    suffix += prefix;
    const std::string a = node(prefix, branch.from);
    const std::string b = node(prefix, branch.to);
    if (link == Link::open || equals(y, {0, 0}))
        return;
    if (link == Link::ideal) {
        append_line(deck, {"V", suffix, " ", a, " ", b, " DC 0 AC 0"});
        return;
    }
    const Complex z = complex_div({1, 0}, y);
    // ngspice loses accuracy with resistors of a few femto-ohms, so a zero resistance
    // is left out rather than written as a tiny resistor.
    std::string reactance_from = a;
    if (z.re != 0) {
        if (z.im == 0) {
            append_line(deck, {"R", suffix, " ", a, " ", b, " ", number(z.re)});
            return;
        }
        reactance_from = prefix;
        reactance_from += 'm';
        reactance_from += branch.name;
        append_line(deck, {"R", suffix, " ", a, " ", reactance_from, " ", number(z.re)});
    }
    if (z.im > 0)
        append_line(deck, {"L", suffix, " ", reactance_from, " ", b, " ",
                           number(z.im / angular_frequency)});
    else
        append_line(deck, {"C", suffix, " ", reactance_from, " ", b, " ",
                           number(-1 / (angular_frequency * z.im))});
}

std::string circuit_prefix(std::size_t i)
{
    std::string prefix = "c";
    prefix += std::to_string(i);
    prefix += '_';
    return prefix;
}

} // namespace

std::string netlist_elements(const Solution &solution, std::string_view prefix)
{
    std::string deck;
    const std::array<const Phasor *, 3> sources{&solution.U_q1, &solution.U_q2, &solution.U_q3};
    for (int k = 0; k < 3; ++k) {
        const Polar u = to_polar(sources[k]->rect());
        const std::string index = std::to_string(k + 1);
        append_line(deck, {"Vq", index, "_", prefix, " ", node(prefix, k + 1), " 0 DC 0 AC ",
                           number(u.abs), " ", number(u.deg)});
    }
    const std::array<Complex, network_branch_count> y = branch_admittances(solution.admittances);
    const std::array<Link, network_branch_count> links = branch_links(solution.admittances);
    for (std::size_t i = 0; i < network_branches.size(); ++i)
        append_branch(deck, network_branches[i], y[i], links[i], prefix);

    const NetworkStructure structure = network_structure(solution.admittances);
    for (int part = 0; part < structure.floating_part_count; ++part) {
        int lowest = 0;
        while (structure.floating_part[structure.group[lowest]] != part)
            ++lowest;
        const std::string index = std::to_string(part);
        append_line(deck, {"Rfloat", index, "_", prefix, " ", node(prefix, lowest), " 0 1e12"});
    }
    return deck;
}

std::string netlist_deck(std::span<const Solution> circuits, std::string_view output_path)
{
    std::string deck = "* Kallistor network, AC analysis at 50 Hz\n";
    // Every element is linear, so the operating point (which a node joined only by
    // capacitors would make singular) is not needed.
    deck += ".options noopac\n";
    for (std::size_t i = 0; i < circuits.size(); ++i)
        deck += netlist_elements(circuits[i], circuit_prefix(i));
    deck += ".control\n";
    append_line(deck, {"ac lin 1 ", number(network_frequency), " ", number(network_frequency)});
    // One ASCII raw file of every vector: writing the node potentials network by
    // network (wrdata) costs ngspice a search through all vectors per call.
    deck += "set filetype=ascii\n";
    append_line(deck, {"write ", output_path, " all"});
    deck += "quit\n";
    deck += ".endc\n";
    deck += ".end\n";
    return deck;
}

} // namespace kallistor
