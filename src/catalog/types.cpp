#include "app/all_types.h"

void register_catalog_types(platform::TypeRegistry& registry)
{
    (void)registry;
}
