#include "app/all_types.h"

void register_social_types(platform::TypeRegistry& registry)
{
    (void)registry;
}
