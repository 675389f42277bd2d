#pragma once

#include "circuit/circuit.h"
#include "painting/canvas.h"
#include "results/solution.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor {

// The sets of phasors the diagram shows or hides, each on its own check box.
enum class PhasorSet {
    sources,             // U_q1, U_q2, U_q3 from N
    star_points,         // U_SPA, U_SPB from N to the star point of a consumer in star
    consumer_a,          // A's branch voltages: U_Z1A ... from SPA (star), U_12A ... (delta)
    consumer_b,          // the same for B
    line_drops,          // U_ZL1, U_ZL2, U_ZL3 (and U_ZN with four conductors), real line only
    currents,            // the line currents I_1, I_2, I_3 (and I_N with four conductors)
    consumer_a_currents, // A's branch currents: I_1A ... (star), I_12A ... (delta)
    consumer_b_currents, // the same for B
};

inline constexpr int phasor_set_count = 8;

// What the diagram shows and on how many pixels.
struct PhasorOptions {
    int width = 640; // px
    int height = 480;
    // One flag per PhasorSet, of the same name.
    bool sources = true;
    bool star_points = true;
    bool consumer_a = true;
    bool consumer_b = true;
    bool line_drops = true;
    bool currents = true;
    bool consumer_a_currents = true;
    bool consumer_b_currents = true;

    [[nodiscard]] bool shows(PhasorSet set) const;
    void show(PhasorSet set, bool shown);
};

// The colour of a set as the window's panels show it (the check box of the set), and
// the darker shade of the same colour family its arrows are drawn in: the window's
// light colours would hardly show as lines on white.
[[nodiscard]] Color phasor_set_color(PhasorSet set);
[[nodiscard]] Color phasor_ink(PhasorSet set);
// The name of a set as its check box and the legend of a picture give it, in the
// language in use: "Quellenspannungen", "Ströme Verbraucher A" ...
[[nodiscard]] std::string phasor_set_name(PhasorSet set);

// The inks a consumer's branch voltage is drawn in instead of its set's while it lies
// outside the band of EN 50160 (band_verdict): red above, blue below. Both read on the
// diagram's white in either desktop palette and stand apart from every set's ink.
[[nodiscard]] Color band_ink(BandVerdict verdict);

struct CanvasPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(CanvasPoint, CanvasPoint) = default;
};

// One arrow as it was drawn, for tooltips and tests.
struct DrawnPhasor {
    std::string name; // as the report names it: "U_q1", "U_SPA", "U_Z1A", "U_12B", "I_N" ...
    PhasorSet set = PhasorSet::sources;
    CanvasPoint from;      // px
    CanvasPoint to;        // the arrowhead's tip, px
    Complex value;         // V or A
    std::string_view unit; // "V" or "A"
    // The value as the report writes it, in the display form of the circuit:
    // "U_q2 = 230.0000 V · exp(-j 120.00° )" or "U_q2 = (-115.0000 - j 199.1858) V";
    // for a branch voltage outside the band, the band_note on a line of its own.
    std::string tooltip;
    // A consumer's branch voltage against the band; ok for every other arrow.
    BandVerdict band = BandVerdict::ok;
};

// The curve the star points trace while one input value moves (a parameter study):
// for consumer A and B (indexed by ConsumerId) the star point's voltage against the
// generator's N at each point of the study, V; none where the point has no results or
// the consumer no star point. Empty lists: no locus.
struct StarPointLocus {
    std::array<std::vector<std::optional<Complex>>, 2> points;
};

// The step of a scale bar for phasors up to `max_magnitude`: the largest of
// 1, 2, 5 times a power of ten that is at most half of it; 0 when there is nothing to
// measure (not a positive finite number).
[[nodiscard]] Real nice_scale_step(Real max_magnitude);

// A value as the report writes it, without a name: "230.0000 V · exp(-j 120.00° )"
// (magnitude and angle) or "(-115.0000 - j 199.1858) V" (real and imaginary part).
[[nodiscard]] std::string phasor_text(const Phasor &value, std::string_view unit,
                                      bool display_polar);

// A percentage with two decimals, "0.00 %", or "–" where there is none.
[[nodiscard]] std::string percent_text(const std::optional<Real> &percent);

// The table beside the diagram, as texts, in groups: A's terminals, A's branch
// voltages, B's terminals, B's branch voltages, the line currents. Each has the
// positive-, negative- and zero-sequence components ("Mitsystem", "Gegensystem",
// "Nullsystem", magnitude and angle) and the unbalance factor |neg| / |pos|
// ("Unsymmetriegrad"); the terminals also the deviation of the line-to-line voltages
// and U_12A, U_23A, U_31A (U_12B ...); the branch voltages the zero-sequence factor
// |zero| / |pos| ("Nullsystem-Unsymmetriegrad") and the magnitude of each,
// U_Z1A ... (star) or U_12A ... (delta), with "zu hoch" or "zu niedrig" where it lies
// outside the band of EN 50160.
struct SequenceTableRow {
    std::string label;
    std::string value;
    BandVerdict band = BandVerdict::ok; // of a branch voltage's row; ok for the others
    std::string note{};                 // band_note of a branch voltage's row
};
struct SequenceTableGroup {
    // "Klemmen Verbraucher A", "Zweigspannungen Verbraucher A", ..., "Leitungsströme"
    std::string title;
    std::vector<SequenceTableRow> rows;
};
// While the solution is refused there are no figures: one group "Keine Ergebnisse"
// with a row per refused consumer ("Verbraucher A", "zurückgewiesen (Z_1A zu
// niederohmig)").
[[nodiscard]] std::vector<SequenceTableGroup> sequence_table(const Solution &solution);

// The group "Leistungen" of the table: for load A, load B, each source and the three
// sources together a row "P, Q Verbraucher A" with P in kW and Q in kvar
// ("0.1587 kW, 0.0000 kvar") and a row "cos φ Verbraucher A" with cos φ and its sense
// ("0.6000 induktiv", "0.6000 kapazitiv", "1.0000" where Q is none, "–" where there is
// no power); then "Verluste der Leitung" in W. No group while the solution is refused.
[[nodiscard]] std::optional<SequenceTableGroup> power_table_group(const Circuit &circuit,
                                                                  const Solution &solution);

// The whole table beside the diagram, in the window and in a picture: the groups of
// sequence_table, then the power group.
[[nodiscard]] std::vector<SequenceTableGroup> phasor_table(const Circuit &circuit,
                                                           const Solution &solution);

// The line under the table: how many of the six branch voltages lie outside the band
// of EN 50160, "2 Zweigspannungen außerhalb des Spannungsbands nach EN 50160", or
// "Alle Zweigspannungen im Spannungsband nach EN 50160"; empty while refused.
[[nodiscard]] std::string band_summary(const Solution &solution);

// Paints the phasor diagram on a white area of options.width x options.height px from
// (0, 0): the voltages on one panel with the generator's N at the origin, the currents
// on another with a scale of their own (side by side, or one above the other when the
// area is tall). Each panel's scale fits its largest drawn phasor; a bar of 1-2-5
// steps in V or A shows it. Arrows are labelled at their tips with the report's
// names, the labels apart from each other; an arrow from the origin too short to
// carry its label among the others there goes without (the window's tooltip names
// it). The star points' arrows are drawn last, to show on the sources they may lie
// along. A phasor too short to show as an arrow (0, or an opened conductor's) is not
// drawn. Returns the arrows drawn, in drawing order. While the solution is refused
// it draws no arrow: the lines of refusal_note, centred, instead.
//
// A consumer's branch voltage outside the band of EN 50160 is drawn in band_ink
// instead of its set's ink, with a pen 4 px wider than its set's (its ink shows beside
// an arrow drawn over it), its tooltip saying so.
//
// With a `locus`, the voltage panel also shows each consumer's star-point locus as a
// line through its points in the star points' ink (1 px), broken at points without a
// value, with a dot of 5 px at each point, beneath the arrows; the panel's scale takes
// the locus in, so it is never cut off, and a star point on the locus has its arrow's
// tip at the locus' vertex. Shown while the star points' set is switched on.
std::vector<DrawnPhasor> paint_phasor_diagram(const Circuit &circuit, const Solution &solution,
                                              const PhasorOptions &options, Canvas &canvas,
                                              const StarPointLocus &locus = {});

// The phasor diagram as a picture for a file (PNG, SVG, kallistor-calc --phasors): the
// diagram of `options` at (0, 0), below it a strip with the legend of the arrow sets
// shown (those switched on that have an arrow in the picture: a sample arrow in the
// set's ink and pen, and the set's name), and with `with_table` the table
// (phasor_table) beside both, titled "Symmetrische Komponenten", with the band_summary
// under it.
// Legend and table lie outside the
// diagram's area, so they hide no arrow and no label. A refused solution gives the
// diagram's note, an empty legend and the table's "Keine Ergebnisse". The size
// depends on the options, the flag and the language, not on the results: a picture's
// size is known before it is painted. phasor_picture_size gives it in px.
struct PictureSize {
    int width = 0; // px
    int height = 0;
};
[[nodiscard]] PictureSize phasor_picture_size(const PhasorOptions &options, bool with_table);
std::vector<DrawnPhasor> paint_phasor_picture(const Circuit &circuit, const Solution &solution,
                                              const PhasorOptions &options, bool with_table,
                                              Canvas &canvas, const StarPointLocus &locus = {});

} // namespace kallistor
