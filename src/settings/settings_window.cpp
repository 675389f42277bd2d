#include "app/form1.h"

#include "toolkit/controls.h"

namespace kallistor {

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

void TForm1::set_up_source_fields()
{
    // The source fields are wired in with the supply settings.
}

void TForm1::set_up_line_fields()
{
    // The line fields are wired in with the line settings.
}

} // namespace kallistor
