#include "app/form1.h"

#include "toolkit/controls.h"

namespace kallistor {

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

void TForm1::update_neutral_box()
{
    // The visibility of "N aufgetrennt" is wired in with the consumer panels.
}

} // namespace kallistor
