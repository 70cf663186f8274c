// OpenPolicy: the privacy-policy link; its button opens the policy page
// named in the catalogue.
#pragma once

#include "platform/component.h"
#include "platform/registry.h"

class OpenPolicy : public platform::Component {
public:
    void Click();

    static platform::TypeInfo type_info();
};
