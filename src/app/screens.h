// Hiding a row of screens, in the order given: how every switch of the main
// scene (the controller's, the back key's) clears the screens it holds.
#pragma once

#include "platform/ref.h"
#include "platform/ui.h"

template <class... Screens>
void hide_screens(const Screens&... screens)
{
    (screens->set_shown(false), ...);
}
