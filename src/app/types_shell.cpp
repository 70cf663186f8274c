#include "app/all_types.h"

void register_shell_types(platform::TypeRegistry& registry)
{
    (void)registry;
}
