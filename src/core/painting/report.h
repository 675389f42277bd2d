#pragma once

#include "painting/diagram.h"
#include "painting/report_grid.h"
#include "results/solution.h"

#include <vector>

namespace kallistor {

// The report below the diagram, block by block in painting order. While the solution
// is refused, `results` holds only the refused consumers' alert blocks: no number of
// a solution that does not belong to the inputs shown.
struct Report {
    std::vector<ReportBlock> inputs;  // sources, line, consumer A, consumer B (row 1)
    std::vector<ReportBlock> results; // both consumers' results, then the network's
};

[[nodiscard]] Report make_report(const Circuit &circuit, const Solution &solution);

// Draws the blocks' texts on the brush and font the canvas has; an alert block's on a
// solid red brush, after which the brush is as before.
void paint_blocks(const std::vector<ReportBlock> &blocks, Canvas &canvas);

// Everything a recalculation paints, in this order: the diagram, the report cells,
// the wipe of the table strip, the report's input blocks, the node-number tags and
// the result blocks. Returns the equivalence-panel captions of the diagram; the
// window applies them together with the other control parts of a redraw.
DiagramCaptions paint_recalculation(const Circuit &circuit, const Solution &solution,
                                    Canvas &canvas);

} // namespace kallistor
