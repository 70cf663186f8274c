/*
 * Passes each button action straight to the platform services and offers both to scenes as named
 * operations, keeping no state.
 */
#include "app/load_notad.h"

#include "platform/services.h"

void load_notad::LoadScene(int level) { platform::services().load_scene(level); }

void load_notad::Exit() { platform::services().quit(); }

platform::TypeInfo load_notad::type_info()
{
    return platform::TypeBuilder<load_notad>("load_notad")
        .operation("LoadScene", &load_notad::LoadScene)
        .operation("Exit", &load_notad::Exit)
        .build();
}
