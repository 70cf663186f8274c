#include "app/all_types.h"

void register_ads_types(platform::TypeRegistry& registry)
{
    (void)registry;
}
