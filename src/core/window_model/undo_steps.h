#pragma once

#include <string>
#include <string_view>

namespace kallistor {

// What the edit menu calls the step a control's handler takes (its German text,
// translated where the menu shows it): "Struktur von Verbraucher A" for
// RG_struktur_a, "Wert von Verbraucher B" for a field of B, "Umrechnung von
// Verbraucher A" for a finish button on A's panels (any other button: "Umrechnung");
// empty for a control that takes no step.
[[nodiscard]] std::string undo_step_name(std::string_view control);

} // namespace kallistor
