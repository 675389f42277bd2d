#pragma once

#include "cli/calc_input.h"
#include "results/recalculate.h"
#include "painting/recording_canvas.h"

#include <string>
#include <vector>

namespace kallistor::calc {

// One circuit through the window's recalculation, with everything it painted.
struct Calculation {
    Circuit circuit;
    RecordingCanvas canvas;
    RecalculationResult result;
};

// Empties the canvas and runs the recalculation once, as the window does when both
// consumers are entered.
void calculate(Calculation &calculation);

// A result quantity the report shows, under the name the report gives it.
struct ShownResult {
    std::string name; // "I_1A", "U_Z1A", "S_Ages", "U_SPB", "S_LN" ...
    Phasor value;     // A, V or VA (powers in VA, although the report shows kVA for some)
};

// Every result quantity the report shows for this circuit, in painting order:
// consumer A, consumer B, the star-point voltages drawn, generator currents, source
// powers, line voltage drops and line powers (neutral quantities with four
// conductors only).
std::vector<ShownResult> shown_results(const Calculation &calculation);

// The report as the window paints it below the diagram: block by block, blocks
// separated by an empty line, then the plausibility messages.
std::string report_text(const Calculation &calculation);

// The 13 lines of the node-potential table, each ended by '\n'.
std::string table_text(const Calculation &calculation);

// An ngspice batch deck of the network that prints the potentials v(1) ... v(11) of
// the nodes against node 0 (V, real and imaginary part) at 50 Hz.
std::string netlist_text(const Calculation &calculation);

// Appends one JSON object, without a line end: node_potentials, impedances,
// results, messages, report and table. Extended-precision values are written as the
// nearest double in its shortest form (up to 17 significant digits), a value that is
// no finite number as null; message line breaks are '\n'.
void append_result_json(std::string &out, const Calculation &calculation);

} // namespace kallistor::calc
