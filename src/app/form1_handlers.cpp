#include "app/form1.h"

#include "toolkit/controls.h"

namespace kallistor {

// A click into a field leaves it and enters it again: its exit event commits what
// it shows, and entering selects the whole text so that typing replaces it.
void TForm1::E_Click_focus(Edit & /*sender*/)
{
    select_next(true);
    select_next(false);
}

void TForm1::E_b3_11Exit(Edit & /*sender*/)
{
    // The commit of the field is wired in with the entry fields.
}

void TForm1::E_b3_11KeyPress(Edit & /*sender*/, char32_t & /*key*/)
{
    // Enter commits the field and moves on; wired in with the entry fields.
}

void TForm1::RG_betr_winkClick()
{
    // The switch of the display mode is wired in with the report.
}

void TForm1::Button6Click()
{
    // The node-potential table is wired in with the solver.
}

void TForm1::B_potwegClick()
{
    // The node-potential table is wired in with the solver.
}

void TForm1::RG_uamplClick()
{
    // The source presets are wired in with the supply settings.
}

void TForm1::RG_34()
{
    // The line configuration is wired in with the line settings.
}

void TForm1::RG_ltg_impClick()
{
    // The line configuration is wired in with the line settings.
}

void TForm1::ltg_auf()
{
    // The opened conductors are wired in with the line settings.
}

void TForm1::RG_struktur_aClick()
{
    // The structure switch is wired in with the consumer panels.
}

void TForm1::RG_struktur_bClick()
{
    // The structure switch is wired in with the consumer panels.
}

void TForm1::RG_Wahl_AClick()
{
    // The choice of input kind is wired in with the consumer panels.
}

void TForm1::RG_Wahl_BClick()
{
    // The choice of input kind is wired in with the consumer panels.
}

void TForm1::B_eing_aClick()
{
    // The start of an entry is wired in with the consumer panels.
}

void TForm1::B_eing_bClick()
{
    // The start of an entry is wired in with the consumer panels.
}

void TForm1::B_umr_aClick()
{
    // The conversion is wired in with the consumer panels.
}

void TForm1::B_umr_bClick()
{
    // The conversion is wired in with the consumer panels.
}

void TForm1::B_a_neuClick()
{
    // The change button is wired in with the consumer panels.
}

void TForm1::B_b_neuClick()
{
    // The change button is wired in with the consumer panels.
}

void TForm1::recalculate()
{
    // The recalculation is wired in with the report.
}

void TForm1::draw_circuit()
{
    // The diagram, the source fields and the line-impedance panel are wired in with
    // the diagram.
}

void TForm1::clear_results()
{
    // The wipe of the results area is wired in with the diagram.
}

void TForm1::draw_node_tags()
{
    // The node numbers are wired in with the diagram.
}

void TForm1::set_up_source_fields()
{
    // The source fields are wired in with the supply settings.
}

void TForm1::set_up_line_fields()
{
    // The line fields are wired in with the line settings.
}

void TForm1::update_neutral_box()
{
    // The visibility of "N aufgetrennt" is wired in with the consumer panels.
}

} // namespace kallistor
