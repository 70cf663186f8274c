/*
 * Shows the prompt's image once, from the first-run hook.
 */
#include "social/rat.h"

void Rat::on_first_run() { rat->node().set_shown(true); }

platform::TypeInfo Rat::type_info() { return platform::TypeBuilder<Rat>("Rat").field("rat", &Rat::rat).build(); }
