#pragma once

// The names a person reads for what a parameter study moves and records, in the
// language in use: the input number by its place in the circuit ("Verbraucher B: Z_1
// Imaginärteil (Ohm)") and the result quantities by their symbols and descriptions
// ("|U_Z1B| (V)", "Nullsystem-Unsymmetriegrad Zweigspannungen B (%)"). The machine
// names (JSON paths, --select names) stay what files and the command line use.

#include "study/quantities.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <string_view>

namespace kallistor {

// Whether each consumer of a circuit file is a star (branches 1, 2, 3) or a delta (12,
// 23, 31), indexed by ConsumerId: what the name of a consumer's number depends on
// besides its path. A consumer the file leaves out, or without "structure", is a star.
using ConsumerStars = std::array<bool, 2>;
[[nodiscard]] ConsumerStars consumer_stars(const nlohmann::json &document);

// The name a person reads for the number at `path` of a circuit file, with its unit:
// "Verbraucher A: Z_1 Realteil (Ohm)", "Leitung: Z_N Imaginärteil (Ohm)", "Quelle
// U_q2: Winkel (°)", "Verbraucher B: Leistungsfaktor cos(phi)", a delta's branches as
// 12, 23, 31. The path itself for a number it does not know.
[[nodiscard]] std::string number_label(std::string_view path, const ConsumerStars &stars);
[[nodiscard]] std::string number_label(const nlohmann::json &document, std::string_view path);

// The unit of the number at `path` as its label writes it, in the language in use:
// "Ohm" ("ohm" in English), "V", "°", "H", "F", "kW"; empty for a power factor, an
// efficiency and a number it does not know.
[[nodiscard]] std::string number_unit(std::string_view path);

// A quantity's name without its unit: "|U_Z1B|", "I_N Winkel", "Mitsystem
// Klemmenspannungen A: Betrag", "Unsymmetriegrad Leitungsströme", "Q Z_12B", "cos φ
// Quelle 1". The name as chosen for a quantity this does not describe.
[[nodiscard]] std::string quantity_title(const SelectedQuantity &quantity);

// The name with its unit: "|U_Z1B| (V)", "U_SPA Winkel (°)", "P Verbraucher A (W)"; a
// ratio (cos φ) without one.
[[nodiscard]] std::string quantity_label(const SelectedQuantity &quantity);

// The label of the quantity chosen by `name`; the name itself for no quantity.
[[nodiscard]] std::string quantity_label(std::string_view name);

} // namespace kallistor
