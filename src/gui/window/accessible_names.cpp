#include "window/accessible_names.h"

#include "window/form1.h"

namespace kallistor {

void name_controls_for_assistive_technology(TForm1 & /*form*/) {}

} // namespace kallistor
