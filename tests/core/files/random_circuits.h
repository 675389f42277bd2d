/*
 * Draws pseudo-random circuit descriptions as JSON objects. One generator feeds all draws, so a
 * seed and the sequence of calls fix the results, and an added or reordered draw shifts what
 * follows. The public call assembles a circuit from helpers for sources, line and consumers, which
 * take their numbers from one rounding routine. Both consumers are present in each circuit, while
 * the other sections may be absent.
 */
#pragma once

// Random kallistor-calc inputs of every kind, with values as a user types them: up to
// seven significant digits, within the ranges of the window's fields.

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <random>
#include <string>

namespace kallistor::test {

// A decimal with up to seven significant digits in [lower, upper], as a user would
// type it, and circuits made of such values.
class RandomInputs {
public:
    // Equal seeds repeat a sequence only with the same standard library, since the standard leaves
    // the distributions' algorithms open.
    explicit RandomInputs(unsigned seed) : rng_(seed) {}

    nlohmann::json circuit()
    {
        nlohmann::json input = nlohmann::json::object();
        if (chance(0.8))
            input["sources"] = sources();
        if (chance(0.8))
            input["line"] = line();
        input["consumer_a"] = consumer(false);
        input["consumer_b"] = consumer(true);
        if (chance(0.5))
            input["display"] = chance(0.5) ? "polar" : "rect";
        return input;
    }

private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    // Yields 0 to count - 1, so count must be at least 1.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(rng_); }

    // With `logarithmic` set, lower must be above zero because its logarithm is taken.
    double decimal(double lower, double upper, bool logarithmic = false)
    {
        const int digits = 1 + pick(7);
        double x = 0;
        if (logarithmic)
            x = std::exp(
                std::uniform_real_distribution<double>(std::log(lower), std::log(upper))(rng_));
        else
            x = std::uniform_real_distribution<double>(lower, upper)(rng_);
        std::array<char, 64> buffer{};
        // Scientific precision counts the digits after the point, hence digits - 1: 1234.567 with
        // three digits becomes 1.23e+03 and is read back as 1230.
        const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x,
                                           std::chars_format::scientific, digits - 1);
        double rounded = 0;
        std::from_chars(buffer.data(), written.ptr, rounded);
        // Rounding can leave the range: in -360 to 360, 355 with one digit becomes 400, so -360 is
        // returned.
        return rounded >= lower && rounded <= upper ? rounded : lower;
    }

    nlohmann::json pairs(double lower_1, double upper_1, double lower_2, double upper_2)
    {
        nlohmann::json rows = nlohmann::json::array();
        for (int k = 0; k < 3; ++k)
            rows.push_back({decimal(lower_1, upper_1), decimal(lower_2, upper_2)});
        return rows;
    }

    nlohmann::json sources()
    {
        static const std::array<const char *, 7> presets{"230,00 V", "230,94 V", "Speziell", "230",
                                                         "230.00 V", "230.94 V", "free"};
        const char *preset = presets[static_cast<std::size_t>(pick(7))];
        nlohmann::json sources = {{"preset", preset}};
        // Only these two presets carry their own voltages, as three pairs.
        if (std::string(preset) == "Speziell" || std::string(preset) == "free")
            sources["U_q"] = pairs(0, 500, -360, 360);
        return sources;
    }

    nlohmann::json line()
    {
        nlohmann::json line = {{"conductors", chance(0.5) ? 3 : 4}, {"ideal", chance(0.4)}};
        // An ideal line gets no impedance keys; otherwise Z_N is written even with three
        // conductors.
        if (!line["ideal"].get<bool>()) {
            for (const char *key : {"Z_L1", "Z_L2", "Z_L3", "Z_N"})
                line[key] = {decimal(0, 5), decimal(-5, 5)};
        }
        nlohmann::json opened = nlohmann::json::array();
        for (const char *name : {"L1", "L2", "L3", "N"}) {
            if (chance(0.25))
                opened.push_back(name);
        }
        line["opened"] = opened;
        return line;
    }

    nlohmann::json consumer(bool b)
    {
        nlohmann::json consumer = {{"structure", chance(0.5) ? "star" : "delta"}};
        // Gives 1 to 6, with 6 handled by the default branch, so each kind is equally likely.
        switch (1 + pick(6)) {
        case 1:
            consumer["impedances"] = pairs(0, 2000, -2000, 2000);
            break;
        case 2:
            consumer["polar"] = pairs(0, 2000, -360, 360);
            break;
        case 3:
            consumer["series_rl"] = pairs(0, b ? 1e7 : 2000, 0, 10);
            break;
        case 4: {
            nlohmann::json capacitances = nlohmann::json::array();
            // The range spans six decades; an even draw would put about 99% of the values above
            // 1e-5, whereas the logarithmic one weights the decades equally.
            for (int k = 0; k < 3; ++k)
                capacitances.push_back(decimal(1e-9, 1e-3, true));
            consumer["capacitances"] = capacitances;
            break;
        }
        case 5:
            consumer["motor"] = {{"P_el", decimal(1e-3, 100, true)}};
            // Left out in about 30% of cases, so inputs without the key occur too.
            if (chance(0.7))
                consumer["motor"]["cos_phi"] = decimal(0.1, 1);
            break;
        default:
            consumer["motor"] = {{"P_mech", decimal(1e-3, 100, true)}};
            if (chance(0.7))
                consumer["motor"]["cos_phi"] = decimal(0.1, 1);
            if (chance(0.7))
                consumer["motor"]["eta"] = decimal(0.1, 1);
            break;
        }
        return consumer;
    }

    std::mt19937 rng_;
};

} // namespace kallistor::test
