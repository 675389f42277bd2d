/*
 * Builds the fixed description of the window's controls and derives two orders from it. Small
 * builder functions each fill a row for one kind of control, and control_table() lists their
 * results once, on its first call, and returns the same rows from then on. A row names its parent
 * by text, so the tree of window, panels and controls exists only through matching names.
 * display_fields() gives twelve edit fields of that table in a fixed order, and
 * control_tab_order() walks the tree to give row indices, each panel directly before its contents.
 */
#include "window_model/control_table.h"

#include "language/language.h"
#include "painting/window_picture.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

namespace kallistor {

namespace {

// Components stand in the order red, green, blue, as yellow {255, 255, 0} shows. The colours group
// controls that belong together: money_green is shared by the line's two radio groups and their
// panel P_zltg, as well as by P_a_aequi.
constexpr Color money_green{192, 220, 192};
// Aqua on RG_struktur_a and lime on RG_struktur_b tell the two structure choices apart; Panel1 and
// the radio group inside it reuse the same pair.
constexpr Color aqua{0, 255, 255};
constexpr Color yellow{255, 255, 0};
constexpr Color lime{0, 255, 0};
// Ground of both P_wahl_b and P_b_aequi, whose places nearly coincide (top 113 and 250, both at
// left 1024), so the two read as one block for consumer B.
constexpr Color sky_blue{166, 202, 240};
constexpr Color med_gray{160, 160, 164};

// Lets a panel's row say flat or lowered where a bare false or true would tell the reader nothing.
// The enumerators are the bool values themselves, so lowered must stay true for panel() to store
// the right flag.
enum Bevel : bool { flat = false, lowered = true };

// The parent of a control that lies directly in the window. It is a null pointer and not a name,
// so code that reads a row's parent must test for null before treating it as text;
// control_tab_order() starts its walk from this value.
constexpr const char *window = nullptr;

// The four numbers are left, top, width and height in client pixels of the parent, in this order
// for each builder here. They share one type, so a swapped pair compiles without a message and
// shows only as a misplaced control.
ControlRow label(const char *name, const char *parent, int l, int t, int w, int h, const char *text)
{
    // Thirteen values, matched to the members of ControlRow by position alone: a member inserted
    // or moved there has to be followed in every builder. The last three concern radio groups;
    // other kinds pass no items, one column and -1, which means nothing selected. The name and the
    // parent are kept as plain pointers, so they must outlive the table, as string literals do.
    return {ControlKind::label, name, parent, l, t, w, h, text, {}, false, {}, 1, -1};
}

// The text is the field's content as the table states it, leading blanks included, as in "
// 100.000". It is a string, not a number: nothing here parses it, and E_p1 for instance carries
// its own name as text.
ControlRow edit(const char *name, const char *parent, int l, int t, int w, int h, const char *text)
{
    return {ControlKind::edit, name, parent, l, t, w, h, text, {}, false, {}, 1, -1};
}

// Captions arrive here in the source language. I18N_NOOP only marks them for translation, which
// suits a table that is built once: a text translated at this point would stay in the language
// that was in use at the first call.
ControlRow button(const char *name, const char *parent, int l, int t, int w, int h,
                  const char *text)
{
    return {ControlKind::button, name, parent, l, t, w, h, text, {}, false, {}, 1, -1};
}

// Without a colour argument the optional stays empty, which differs from passing a colour such as
// white: the row then states that the box has none of its own. Of the four boxes in the table only
// the last, opened_box(3, colors::white), sets one.
ControlRow check_box(const char *name, const char *parent, int l, int t, int w, int h,
                     const char *text, std::optional<Color> color = {})
{
    return {ControlKind::check_box, name, parent, l, t, w, h, text, color, false, {}, 1, -1};
}

// One of the "aufgetrennt" check boxes, where the window's picture draws it too.
ControlRow opened_box(std::size_t index, std::optional<Color> color = {})
{
    // The index selects the entry of the shared list that the picture uses too; at() checks it, so
    // an index beyond the list raises an exception instead of reading foreign memory. The table
    // uses 0 to 3, and these numbers must keep matching the list's order, since name, place and
    // caption all come from there.
    const OpenedCheckBox &box = opened_check_boxes.at(index);
    // Left edge, width and height are common to the boxes, which puts them in one column; only the
    // top, the name and the caption differ. Changing a number here alone would separate the
    // control from its drawn counterpart.
    return check_box(box.name, window, opened_check_box_left, box.top, opened_check_box_width,
                     opened_check_box_height, box.caption, color);
}

// Unlike the other builders this one demands a colour, and it takes no text, since a panel has no
// caption in the table. Its name is what the contained controls give as their parent, so renaming
// a panel means changing each of those rows as well.
ControlRow panel(const char *name, const char *parent, int l, int t, int w, int h, Color color,
                 Bevel bevel)
{
    // The comparison turns the Bevel into the plain bool the row stores: lowered gives true, flat
    // gives false.
    return {ControlKind::panel, name, parent, l, t, w, h, {}, color, bevel == lowered, {}, 1, -1};
}

// The list starts without entries. The row describes only name and place; the lines on show belong
// to the changing state, in ControlState::lines.
ControlRow list_box(const char *name, const char *parent, int l, int t, int w, int h)
{
    return {ControlKind::list_box, name, parent, l, t, w, h, {}, {}, false, {}, 1, -1};
}

// The selected item counts from 0: RG_ltg34 passes 1 with the items "3 Leitern" and "4 Leitern",
// so it starts on "4 Leitern". Columns tell how the items are spread: RG_uampl puts three items in
// three columns, a single line, while RG_Wahl_A stacks its six in one column. Neither number is
// checked against the length of the list.
ControlRow radio_group(const char *name, const char *parent, int l, int t, int w, int h,
                       const char *caption, std::vector<std::string> items, int columns,
                       int selected, std::optional<Color> color = {})
{
    // The items were taken by value, so a caller may pass a braced list or the shared input_kinds.
    // Moving the parameter on saves a second copy and leaves the caller's own list untouched.
    return {ControlKind::radio_group, name,    parent,  l, t, w, h, caption, color, false,
            std::move(items),         columns, selected};
}

// The choices offered for both consumers: RG_Wahl_A and RG_Wahl_b each copy this list into their
// row, so their items always agree in text and number. The position is the item number, from 0 for
// real and imaginary part to 5 for the motor with P_mech, so reordering the list changes what a
// stored selection means. The vector is filled during the program's start-up, and control_table()
// must not be called before that.
const std::vector<std::string> input_kinds{
    I18N_NOOP("Impedanzen mit  Z = RE + j IM "),
    I18N_NOOP("Impedanzen mit    Z = | Z | · exp ( j phi )"),
    I18N_NOOP("Bauelementewerte für  R  und   L  in Serie"),
    I18N_NOOP("Bauelementewerte für C"),
    I18N_NOOP("Motor mit  P_el,        cos(phi)"),
    I18N_NOOP("Motor mit  P_mech,  cos(phi),    Wirkungsgrad"),
};

// Ordered by consumer, then column, then row: the index is 6 * consumer + 3 * column + row, all
// counted from 0. E_b12, consumer B, second column, first row, is 6 + 3 + 0 = 9. The first column
// holds the fields left of the "Imag =" labels, the second those right of them. This is not the
// order of the table, where E_b12 follows E_b11 directly. The names must match the edit rows in
// P_a_aequi and P_b_aequi letter by letter; the compiler does not check that.
constexpr std::array<const char *, 12> display_field_names{{"E_a11", "E_a21", "E_a31", "E_a12",
                                                            "E_a22", "E_a32", "E_b11", "E_b21",
                                                            "E_b31", "E_b12", "E_b22", "E_b32"}};

} // namespace

// Positions in client pixels of the parent. A label's text ends at least one pixel
// before the edit field right of it (Arial 11 px). Panels P_a1 ... P_b6 are moved by
// FormCreate; their design places below the client area are never seen.
const std::vector<ControlRow> &control_table()
{
    // One row a line, to be read as a table.
    // clang-format off
    static const std::vector<ControlRow> rows{
        label("L_fall", window, 100, 650, 3, 14, ""),
        radio_group("RG_ltg34", window, 430, 102, 170, 30, I18N_NOOP("Anschluss-Leitung mit "), {I18N_NOOP("3 Leitern"), I18N_NOOP("4 Leitern")}, 2, 1, money_green),
        radio_group("RG_ltg_imp", window, 430, 138, 170, 30, I18N_NOOP("Leitungs-Impedanzen in Ohm"), {"Ideal: Z = 0 ", "Real: Z # 0 "}, 2, 0, money_green),
        radio_group("RG_struktur_a", window, 778, 22, 118, 35, I18N_NOOP("Struktur "), {I18N_NOOP("Stern"), I18N_NOOP("Dreieck  ")}, 2, 0, aqua),
        radio_group("RG_uampl", window, 53, 129, 226, 45, I18N_NOOP("Kennwerte der Spannungsquellen"), {"230,00 V", "230,94 V", I18N_NOOP("Speziell")}, 3, 0, yellow),
        panel("P_ugen", window, 1, 188, 280, 68, yellow, lowered),
        panel("P_zltg", window, 322, 188, 280, 115, money_green, lowered),
        radio_group("RG_struktur_b", window, 1158, 22, 118, 35, I18N_NOOP("Struktur"), {I18N_NOOP("Stern  "), I18N_NOOP("Dreieck")}, 2, 0, lime),
        panel("P_b1", window, 1024, 369, 280, 142, colors::white, lowered),
        panel("P_a3", window, 652, 657, 280, 142, colors::white, lowered),
        panel("P_a4", window, 25, 555, 280, 142, colors::white, lowered),
        panel("P_a6", window, 657, 947, 280, 142, colors::white, lowered),
        panel("P_a5", window, 655, 828, 280, 142, colors::white, lowered),
        panel("P_b3", window, 1024, 657, 280, 142, colors::white, lowered),
        panel("P_b4", window, 322, 555, 280, 142, colors::white, lowered),
        panel("P_b5", window, 1024, 828, 280, 142, colors::white, lowered),
        panel("P_b6", window, 1024, 947, 280, 142, colors::white, lowered),
        opened_box(0), opened_box(1), opened_box(2), opened_box(3, colors::white),
        panel("Panel1", window, 1, 256, 280, 47, aqua, flat),
        panel("P_wahl_a", window, 652, 111, 280, 135, colors::white, flat),
        panel("P_a_aequi", window, 652, 252, 280, 116, money_green, lowered),
        panel("P_a1", window, 652, 369, 280, 142, colors::white, lowered),
        panel("P_b_aequi", window, 1024, 250, 280, 116, sky_blue, lowered),
        panel("P_wahl_b", window, 1024, 113, 280, 135, sky_blue, flat),
        panel("P_a2", window, 652, 513, 280, 142, colors::white, lowered),
        panel("P_b2", window, 1024, 513, 280, 142, colors::white, lowered),
        // Right of the real line's labels U_ZL1 and Z_L2 and between the conductors L1 and
        // L2: the caption takes two lines there.
        button("Button6", window, 431, 23, 168, 35, I18N_NOOP("Tabelle mit den Knoten- Potentialen anzeigen")),
        // What to do after a structure switch, below the consumer's panel on show (here
        // the choice panel); empty until then.
        label("L_hint_a", window, 657, 326, 0, 14, ""),
        label("L_hint_b", window, 1031, 326, 0, 14, ""),
        panel("P_pot", window, 283, 186, 735, 270, med_gray, flat),
        label("L_u1", "P_ugen", 8, 6, 131, 14, I18N_NOOP("U_q1 =                       V_eff")),
        label("L_u2", "P_ugen", 8, 26, 131, 14, I18N_NOOP("U_q2 =                       V_eff")),
        label("L_u3", "P_ugen", 8, 46, 131, 14, I18N_NOOP("U_q3 =                       V_eff")),
        label("Label5", "P_ugen", 147, 6, 117, 14, " Phi_q1=                        °"),
        label("Label11", "P_ugen", 150, 26, 117, 14, "Phi_q2=                         °"),
        label("Label12", "P_ugen", 150, 46, 117, 14, "Phi_q3=                         °"),
        edit("E_u1", "P_ugen", 45, 1, 65, 22, "1234.1234"),
        edit("E_u2", "P_ugen", 45, 22, 65, 22, "398.3717"),
        edit("E_u3", "P_ugen", 45, 43, 65, 22, "398.3717"),
        edit("E_p1", "P_ugen", 192, 1, 65, 22, "E_p1"),
        edit("E_p2", "P_ugen", 192, 22, 65, 22, "E_p2"),
        edit("E_p3", "P_ugen", 192, 46, 65, 22, "E_p3"),
        label("L_zl1", "P_zltg", 5, 7, 67, 14, "Z_L1 : Real = "),
        label("L_zl2", "P_zltg", 5, 33, 64, 14, "Z_L2 : Real ="),
        label("L_zl3", "P_zltg", 5, 59, 64, 14, "Z_L3 : Real ="),
        label("L_zn", "P_zltg", 5, 85, 65, 14, " Z_N : Real = "),
        label("L_l1", "P_zltg", 160, 7, 31, 14, "Imag ="),
        label("L_l2", "P_zltg", 160, 33, 31, 14, "Imag ="),
        label("L_l3", "P_zltg", 160, 59, 31, 14, "Imag ="),
        label("L_ln", "P_zltg", 160, 85, 31, 14, "Imag ="),
        edit("E_zl1re", "P_zltg", 72, 3, 65, 22, " 1234.1234"),
        edit("E_zl2re", "P_zltg", 72, 29, 65, 22, "8.3717"),
        edit("E_zl3re", "P_zltg", 72, 55, 65, 22, "8.3717"),
        edit("E_znre", "P_zltg", 72, 81, 65, 22, "8.3717"),
        edit("E_zl1im", "P_zltg", 195, 3, 65, 22, "-1234.1234"),
        edit("E_zl2im", "P_zltg", 195, 29, 65, 22, "10.1234"),
        edit("E_zl3im", "P_zltg", 195, 55, 65, 22, "10.1234"),
        edit("E_znim", "P_zltg", 195, 81, 65, 22, "10.1234"),
        label("L_b1_11", "P_b1", 5, 38, 71, 14, "Z_12A : Real ="),
        label("L_b1_21", "P_b1", 5, 53, 41, 14, "Z_L2 = ("),
        label("L_b1_31", "P_b1", 5, 68, 41, 14, "Z_L3 = ("),
        label("L_b1_12", "P_b1", 160, 38, 31, 14, "Imag ="),
        label("L_b1_22", "P_b1", 160, 54, 31, 14, "Imag ="),
        label("L_b1_32", "P_b1", 160, 68, 31, 14, "Imag ="),
        label("L_bue1_1", "P_b1", 5, 2, 48, 14, "L_bue1_1"),
        label("L_bue1_2", "P_b1", 5, 17, 48, 14, "L_bue1_2"),
        edit("E_b1_11", "P_b1", 85, 35, 72, 22, " 18.3717"),
        edit("E_b1_12", "P_b1", 200, 35, 72, 22, "10.1234"),
        edit("E_b1_21", "P_b1", 85, 50, 72, 22, "8.3717"),
        edit("E_b1_22", "P_b1", 200, 50, 72, 22, "10.1234"),
        edit("E_b1_31", "P_b1", 85, 65, 72, 22, "8.3717"),
        edit("E_b1_32", "P_b1", 200, 65, 72, 22, "10.1234"),
        button("B_umr_b", "P_b1", 7, 93, 265, 45, I18N_NOOP("       Eingabe Verbraucher  B  beenden und Werte                    äquivalent in  Z = RE + j IM  umrechnen")),
        label("L_a3_11", "P_a3", 5, 38, 41, 14, "L_a3_11"),
        label("L_a3_21", "P_a3", 5, 53, 41, 14, "Z_L2 = ("),
        label("L_a3_31", "P_a3", 5, 73, 41, 14, "Z_L3 = ("),
        label("L_a3_12", "P_a3", 175, 38, 31, 14, "Imag ="),
        label("L_a3_22", "P_a3", 175, 53, 31, 14, "Imag ="),
        label("L_a3_32", "P_a3", 175, 68, 31, 14, "Imag ="),
        label("L_aue3_1", "P_a3", 5, 1, 48, 14, "L_aue3_1"),
        label("L_aue3_2", "P_a3", 5, 17, 48, 14, "L_aue3_2"),
        edit("E_a3_11", "P_a3", 85, 35, 72, 22, "  100.000"),
        edit("E_a3_12", "P_a3", 207, 35, 72, 22, "  0.000"),
        edit("E_a3_21", "P_a3", 85, 50, 72, 22, "  100.000"),
        edit("E_a3_22", "P_a3", 207, 50, 72, 22, "  0.000"),
        edit("E_a3_31", "P_a3", 85, 65, 72, 22, "  100.000"),
        edit("E_a3_32", "P_a3", 207, 65, 72, 22, "  0.000"),
        button("Button2", "P_a3", 7, 93, 265, 45, I18N_NOOP("       Eingabe Verbraucher  A  beenden und Werte                    äquivalent in  Z = RE + j IM  umrechnen")),
        label("L_a4_1", "P_a4", 5, 38, 36, 14, "L_a4_1"),
        label("L_a4_2", "P_a4", 5, 53, 41, 14, "Z_L2 = ("),
        label("L_a4_3", "P_a4", 5, 68, 41, 14, "Z_L3 = ("),
        label("L_aue4_1", "P_a4", 5, 2, 48, 14, "L_aue4_1"),
        label("L_aue4_2", "P_a4", 5, 17, 48, 14, "L_aue4_2"),
        edit("E_a4_1", "P_a4", 85, 35, 72, 22, "  100.000"),
        edit("E_a4_2", "P_a4", 85, 50, 72, 22, "  100.000"),
        edit("E_a4_3", "P_a4", 85, 65, 72, 22, "  100.000"),
        button("Button3", "P_a4", 7, 93, 265, 45, I18N_NOOP("       Eingabe Verbraucher  A  beenden und Werte                    äquivalent in  Z = RE + j IM  umrechnen")),
        label("L_a6_1", "P_a6", 5, 38, 36, 14, "L_a6_1"),
        label("L_a6_2", "P_a6", 5, 53, 36, 14, "L_a6_2"),
        label("L_a6_3", "P_a6", 5, 68, 36, 14, "L_a6_3"),
        label("L_aue6_1", "P_a6", 5, 2, 48, 14, "L_aue6_1"),
        label("L_aue6_2", "P_a6", 5, 17, 48, 14, "L_aue6_2"),
        label("L_a6_12", "P_a6", 155, 38, 42, 14, "L_a6_12"),
        label("L_a6_22", "P_a6", 155, 53, 42, 14, "L_a6_22"),
        label("L_a6_32", "P_a6", 155, 68, 42, 14, "L_a6_32"),
        edit("E_a6_1", "P_a6", 75, 35, 70, 22, "  100.000"),
        edit("E_a6_2", "P_a6", 75, 50, 70, 22, "  100.000"),
        edit("E_a6_3", "P_a6", 75, 65, 70, 22, "  100.000"),
        button("Button4", "P_a6", 7, 93, 265, 45, I18N_NOOP("       Eingabe Verbraucher  A  beenden und Werte                    äquivalent in  Z = RE + j IM  umrechnen")),
        label("L_a5_1", "P_a5", 5, 38, 36, 14, "L_a5_1"),
        label("L_a5_2", "P_a5", 5, 53, 36, 14, "L_a5_2"),
        label("L_aue5_1", "P_a5", 5, 4, 48, 14, "L_aue5_1"),
        label("L_aue5_2", "P_a5", 5, 17, 48, 14, "L_aue5_2"),
        label("L_a5_12", "P_a5", 155, 38, 42, 14, "L_a5_12"),
        label("L_a5_22", "P_a5", 155, 53, 42, 14, "L_a5_22"),
        edit("E_a5_1", "P_a5", 79, 35, 70, 22, "  100.000"),
        edit("E_a5_2", "P_a5", 79, 56, 70, 22, "  100.000"),
        button("Button5", "P_a5", 7, 93, 265, 45, I18N_NOOP("       Eingabe Verbraucher  A  beenden und Werte                    äquivalent in  Z = RE + j IM  umrechnen")),
        label("L_b3_11", "P_b3", 8, 37, 71, 14, "Z_12A : Real ="),
        label("L_b3_21", "P_b3", 5, 53, 41, 14, "Z_L2 = ("),
        label("L_b3_31", "P_b3", 5, 68, 41, 14, "Z_L3 = ("),
        label("L_b3_12", "P_b3", 160, 38, 31, 14, "Imag ="),
        label("L_b3_22", "P_b3", 160, 54, 31, 14, "Imag ="),
        label("L_b3_32", "P_b3", 160, 68, 31, 14, "Imag ="),
        label("L_bue3_1", "P_b3", 5, 2, 62, 14, "L_eintext_b1"),
        label("L_bue3_2", "P_b3", 5, 17, 62, 14, "L_eintext_b2"),
        edit("E_b3_11", "P_b3", 85, 35, 72, 22, " 18.3717"),
        edit("E_b3_12", "P_b3", 200, 35, 72, 22, "10.1234"),
        edit("E_b3_21", "P_b3", 85, 50, 72, 22, "8.3717"),
        edit("E_b3_22", "P_b3", 200, 50, 72, 22, "10.1234"),
        edit("E_b3_31", "P_b3", 85, 65, 72, 22, "8.3717"),
        edit("E_b3_32", "P_b3", 200, 65, 72, 22, "10.1234"),
        button("Button7", "P_b3", 7, 93, 265, 45, I18N_NOOP("       Eingabe Verbraucher  B  beenden und Werte                    äquivalent in  Z = RE + j IM  umrechnen")),
        label("L_b4_1", "P_b4", 5, 38, 71, 14, "Z_12A : Real ="),
        label("L_b4_2", "P_b4", 5, 53, 41, 14, "Z_L2 = ("),
        label("L_b4_3", "P_b4", 5, 68, 41, 14, "Z_L3 = ("),
        label("L_bue4_1", "P_b4", 5, 2, 62, 14, "L_eintext_b1"),
        label("L_bue4_2", "P_b4", 5, 17, 62, 14, "L_eintext_b2"),
        edit("E_b4_1", "P_b4", 85, 35, 72, 22, " 18.3717"),
        edit("E_b4_2", "P_b4", 85, 50, 72, 22, "8.3717"),
        edit("E_b4_3", "P_b4", 85, 65, 72, 22, "8.3717"),
        button("Button8", "P_b4", 7, 93, 265, 45, I18N_NOOP("       Eingabe Verbraucher  B  beenden und Werte                    äquivalent in  Z = RE + j IM  umrechnen")),
        label("L_b5_1", "P_b5", 5, 38, 71, 14, "Z_12A : Real ="),
        label("L_b5_2", "P_b5", 5, 53, 41, 14, "Z_L2 = ("),
        label("L_bue5_1", "P_b5", 5, 2, 62, 14, "L_eintext_b1"),
        label("L_bue5_2", "P_b5", 5, 17, 62, 14, "L_eintext_b2"),
        label("L_b5_12", "P_b5", 155, 38, 42, 14, "L_b5_12"),
        label("L_b5_22", "P_b5", 155, 53, 42, 14, "L_b5_22"),
        edit("E_b5_1", "P_b5", 78, 35, 70, 22, " 18.3717"),
        edit("E_b5_2", "P_b5", 78, 50, 70, 22, "8.3717"),
        button("Button9", "P_b5", 7, 93, 265, 45, I18N_NOOP("       Eingabe Verbraucher  B  beenden und Werte                    äquivalent in  Z = RE + j IM  umrechnen")),
        label("L_b6_1", "P_b6", 5, 38, 71, 14, "Z_12A : Real ="),
        label("L_b6_2", "P_b6", 5, 53, 41, 14, "Z_L2 = ("),
        label("L_b6_3", "P_b6", 5, 68, 41, 14, "Z_L3 = ("),
        label("L_bue6_1", "P_b6", 5, 2, 48, 14, "L_bue6_1"),
        label("L_bue6_2", "P_b6", 5, 17, 48, 14, "L_bue6_2"),
        label("L_b6_12", "P_b6", 155, 38, 42, 14, "L_b6_12"),
        label("L_b6_22", "P_b6", 155, 53, 42, 14, "L_b6_22"),
        label("L_b6_32", "P_b6", 155, 68, 42, 14, "L_b6_32"),
        edit("E_b6_1", "P_b6", 75, 35, 70, 22, " 18.3717"),
        edit("E_b6_2", "P_b6", 75, 50, 70, 22, "8.3717"),
        edit("E_b6_3", "P_b6", 75, 65, 70, 22, "8.3717"),
        button("Button10", "P_b6", 7, 93, 265, 45, I18N_NOOP("       Eingabe Verbraucher  B  beenden und Werte                    äquivalent in  Z = RE + j IM  umrechnen")),
        radio_group("RG_betr_wink", "Panel1", 0, -2, 280, 48, I18N_NOOP("Alle Ergebnisse der Rechnung anzeigen als "), {I18N_NOOP("Betrag und Winkel"), I18N_NOOP("Real-und Imag-Teil")}, 2, 0, lime),
        button("B_eing_a", "P_wahl_a", 7, 106, 265, 25, I18N_NOOP("Eingabe Verbraucher A starten")),
        radio_group("RG_Wahl_A", "P_wahl_a", 7, 5, 266, 95, I18N_NOOP("Eingabegrößen für den Verbraucher   A   auswählen"), input_kinds, 1, 0),
        label("L_aaequiue_1", "P_a_aequi", 5, 2, 68, 14, "L_aaequiue_1"),
        label("L_aaequiue_2", "P_a_aequi", 5, 17, 62, 14, "L_eintext_a2"),
        label("L_aaequi_11", "P_a_aequi", 5, 36, 61, 14, "L_aaequi_11"),
        label("L_aaequi_21", "P_a_aequi", 5, 54, 41, 14, "Z_L2 = ("),
        label("L_aaequi_31", "P_a_aequi", 5, 70, 41, 14, "Z_L3 = ("),
        label("L_aaequi_12", "P_a_aequi", 160, 36, 31, 14, "Imag ="),
        label("L_aaequi_22", "P_a_aequi", 160, 53, 31, 14, "Imag ="),
        label("L_aaequi_32", "P_a_aequi", 160, 70, 31, 14, "Imag ="),
        edit("E_a11", "P_a_aequi", 79, 35, 80, 22, "  100.000"),
        edit("E_a21", "P_a_aequi", 79, 50, 80, 22, "  100.000"),
        edit("E_a31", "P_a_aequi", 79, 65, 80, 22, "  100.000"),
        edit("E_a12", "P_a_aequi", 196, 35, 83, 22, "  0.000"),
        edit("E_a22", "P_a_aequi", 196, 50, 83, 22, "  0.000"),
        edit("E_a32", "P_a_aequi", 196, 65, 83, 22, "  0.000"),
        button("B_a_neu", "P_a_aequi", 8, 88, 265, 25, I18N_NOOP("Verbraucher  A  ändern")),
        label("L_a1_11", "P_a1", 5, 36, 41, 14, "L_a1_11"),
        label("L_a1_21", "P_a1", 5, 53, 41, 14, "Z_L2 = ("),
        label("L_a1_31", "P_a1", 5, 70, 41, 14, "Z_L3 = ("),
        label("L_a1_12", "P_a1", 160, 36, 31, 14, "Imag ="),
        label("L_a1_22", "P_a1", 160, 53, 31, 14, "Imag ="),
        label("L_a1_32", "P_a1", 160, 70, 31, 14, "Imag ="),
        label("L_aue1_1", "P_a1", 5, 2, 48, 14, "L_aue1_1"),
        label("L_aue1_2", "P_a1", 5, 17, 48, 14, "L_aue1_2"),
        edit("E_a1_11", "P_a1", 79, 33, 72, 22, "  100.000"),
        edit("E_a1_12", "P_a1", 207, 33, 72, 22, "  0.000"),
        edit("E_a1_21", "P_a1", 79, 50, 72, 22, "  100.000"),
        edit("E_a1_22", "P_a1", 207, 50, 72, 22, "  0.000"),
        edit("E_a1_31", "P_a1", 79, 67, 72, 22, "  100.000"),
        edit("E_a1_32", "P_a1", 207, 67, 72, 22, "  0.000"),
        button("B_a_ende", "P_a1", 7, 93, 265, 45, I18N_NOOP("       Eingabe Verbraucher  A  beenden und Werte                    äquivalent in  Z = RE + j IM  umrechnen")),
        label("L_baequi_12", "P_b_aequi", 160, 36, 31, 14, "Imag ="),
        label("L_baequi_22", "P_b_aequi", 160, 54, 31, 14, "Imag ="),
        label("L_baequi_32", "P_b_aequi", 160, 70, 31, 14, "Imag ="),
        label("L_baequi_11", "P_b_aequi", 5, 36, 71, 14, "Z_12A : Real ="),
        label("L_baequi_21", "P_b_aequi", 5, 54, 41, 14, "Z_L2 = ("),
        label("L_baequi_31", "P_b_aequi", 5, 68, 41, 14, "Z_L3 = ("),
        label("L_baequiue_1", "P_b_aequi", 5, 2, 62, 14, "L_eintext_b1"),
        label("L_baequiue_2", "P_b_aequi", 5, 17, 62, 14, "L_eintext_b2"),
        button("B_b_neu", "P_b_aequi", 8, 88, 265, 25, I18N_NOOP("Verbraucher  B  ändern")),
        edit("E_b11", "P_b_aequi", 85, 35, 74, 22, " 18.3717"),
        edit("E_b12", "P_b_aequi", 196, 35, 83, 22, "10.1234"),
        edit("E_b21", "P_b_aequi", 85, 50, 74, 22, "8.3717"),
        edit("E_b31", "P_b_aequi", 85, 65, 74, 22, "8.3717"),
        edit("E_b22", "P_b_aequi", 196, 50, 83, 22, "10.1234"),
        edit("E_b32", "P_b_aequi", 196, 65, 83, 22, "10.1234"),
        button("B_eing_b", "P_wahl_b", 0, 106, 265, 25, I18N_NOOP("Eingabe Verbraucher B starten")),
        radio_group("RG_Wahl_b", "P_wahl_b", 7, 5, 266, 95, I18N_NOOP("Eingabegrößen für den Verbraucher  B   auswählen"), input_kinds, 1, 0, colors::white),
        label("l_a2_11", "P_a2", 5, 36, 41, 14, "L_a1_11"),
        label("l_a2_12", "P_a2", 160, 36, 31, 14, "Imag ="),
        label("l_a2_22", "P_a2", 160, 53, 31, 14, "Imag ="),
        label("l_a2_32", "P_a2", 160, 70, 31, 14, "Imag ="),
        label("l_aue2_2", "P_a2", 5, 16, 48, 14, "L_aue2_2"),
        label("L_aue2_1", "P_a2", 5, 4, 48, 14, "L_aue2_1"),
        label("L_a2_21", "P_a2", 5, 53, 41, 14, "Z_L2 = ("),
        label("L_a2_31", "P_a2", 5, 70, 41, 14, "Z_L3 = ("),
        edit("E_a2_11", "P_a2", 79, 33, 72, 22, "  100.000"),
        edit("E_a2_12", "P_a2", 207, 33, 72, 22, "  0.000"),
        edit("E_a2_21", "P_a2", 79, 50, 72, 22, "  100.000"),
        edit("E_a2_22", "P_a2", 207, 50, 72, 22, "  0.000"),
        edit("E_a2_31", "P_a2", 79, 67, 72, 22, "E_a2_31"),
        edit("E_a2_32", "P_a2", 207, 67, 72, 22, "  0.000"),
        button("Button11", "P_a2", 7, 94, 265, 45, I18N_NOOP("       Eingabe Verbraucher  A  beenden und Werte                    äquivalent in  Z = RE +j IM  umrechnen")),
        label("l_bue2_1", "P_b2", 5, 4, 48, 14, "L_bue2_1"),
        label("L_b2_11", "P_b2", 5, 36, 71, 14, "Z_12A : Real ="),
        label("L_b2_21", "P_b2", 5, 56, 41, 14, "Z_L2 = ("),
        label("l_bue2_2", "P_b2", 5, 16, 44, 14, "l_bue2_2"),
        label("L_b2_12", "P_b2", 160, 38, 31, 14, "Imag ="),
        label("L_b2_22", "P_b2", 160, 54, 31, 14, "Imag ="),
        label("L_b2_32", "P_b2", 160, 73, 31, 14, "Imag ="),
        label("L_b2_31", "P_b2", 5, 73, 41, 14, "Z_L3 = ("),
        edit("E_b2_11", "P_b2", 85, 33, 72, 22, " 18.3717"),
        edit("E_b2_12", "P_b2", 200, 33, 72, 22, "10.1234"),
        edit("E_b2_21", "P_b2", 85, 50, 72, 22, "8.3717"),
        edit("E_b2_22", "P_b2", 200, 50, 72, 22, "10.1234"),
        edit("E_b2_31", "P_b2", 85, 67, 72, 22, "8.3717"),
        edit("E_b2_32", "P_b2", 200, 67, 72, 22, "10.1234"),
        button("Button1", "P_b2", 7, 95, 265, 45, I18N_NOOP("       Eingabe Verbraucher  B  beenden und Werte                    äquivalent in  Z = RE + j IM  umrechnen")),
        button("B_potweg", "P_pot", 392, 232, 296, 25, I18N_NOOP("Anzeige der Knoten-Potentiale ausblenden")),
        list_box("LB_pot", "P_pot", 48, 11, 640, 195),
    };
    // clang-format on
    return rows;
}

// The span refers to an array that lives as long as the program, so a caller may keep it and the
// names in it without copying. Callers that address the fields by index depend on the order set at
// display_field_names.
std::span<const char *const> display_fields()
{
    return display_field_names;
}

// Walks the tree depth first, taking siblings in table order, and returns indices into
// control_table(), not names. The order starts 0 to 5, where 5 is P_ugen; then come its twelve
// children, 33 to 44, then 6 for P_zltg and its children from 45 on. Screen positions play no
// part, so moving a row among its siblings changes the result. Rows of every kind are included,
// labels and panels too; a caller that wants only controls that take the focus has to filter.
std::vector<std::size_t> control_tab_order()
{
    const std::vector<ControlRow> &rows = control_table();
    std::vector<std::size_t> order;
    // Each row is reached once as long as panel names are unique, so the table's size is enough
    // and the vector does not have to grow during the walk.
    order.reserve(rows.size());
    // A std::function because the lambda calls itself: a variable declared with auto could not be
    // used inside its own initializer. Capturing by reference is enough, since the walk ends
    // before this function returns.
    std::function<void(const char *)> visit = [&](const char *parent) {
        // Each visit scans the whole table, because children need not stand next to their panel:
        // P_a2 is among the first rows, its fields are near the end.
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const ControlRow &row = rows[k];
            // Names are compared by content, as two equal literals need not share an address. Both
            // null tests are needed, because a string_view must not be made from a null pointer:
            // with a null parent only rows directly in the window match, with a named one those
            // rows are passed over. A row whose parent matches no panel is never reached and is
            // missing from the result.
            const bool child = parent ? row.parent && std::string_view(row.parent) == parent
                                      : row.parent == nullptr;
            if (!child)
                continue;
            // Added before the descent, so a panel precedes its contents; adding it afterwards
            // would put P_ugen behind its own fields.
            order.push_back(k);
            // Only panels contain other controls, so a row that names a radio group or another
            // kind as its parent would not be found. The descent happens inside the loop, which
            // finishes a panel's contents before its next sibling is taken.
            if (row.kind == ControlKind::panel)
                visit(row.name);
        }
    };
    // Null stands for the window itself, the same value as the constant window, so the walk begins
    // with the controls that have no panel around them.
    visit(nullptr);
    return order;
}

} // namespace kallistor
