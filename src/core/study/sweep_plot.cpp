#include "study/sweep_plot.h"

// Placeholder definitions: the plot is being built.

namespace kallistor {

std::string plot_problem(const Selection &) { return {}; }
std::optional<int> DrawnPlot::nearest_row(int) const { return std::nullopt; }
DrawnPlot paint_sweep_plot(const SweepTable &, const PlotOptions &, Canvas &) { return {}; }
StarPointLocus star_point_locus(const SweepTable &) { return {}; }

} // namespace kallistor
