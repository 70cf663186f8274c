/*
 * Looks the address up in the catalogue at each click and hands it to the platform to open.
 */
#include "social/open_policy.h"

#include "catalog/quorbelinth.h"
#include "platform/services.h"

void OpenPolicy::Click() { platform::services().open_url(quorbelinth::get("privacyPolicyURL")); }

platform::TypeInfo OpenPolicy::type_info()
{
    return platform::TypeBuilder<OpenPolicy>("OpenPolicy").operation("Click", &OpenPolicy::Click).build();
}
