#include "app/all_types.h"

void register_install_types(platform::TypeRegistry& registry)
{
    (void)registry;
}
