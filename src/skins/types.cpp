#include "app/all_types.h"

void register_skins_types(platform::TypeRegistry& registry)
{
    (void)registry;
}
