#include "app/all_types.h"

void register_controller_types(platform::TypeRegistry& registry)
{
    (void)registry;
}
