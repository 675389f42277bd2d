#pragma once

namespace kallistor {

class TForm1;

// Gives every control of the window a name and description that assistive technology
// reads out, in the language in use.
void name_controls_for_assistive_technology(TForm1 &form);

} // namespace kallistor
