/*
 * Looks up AccountName in the catalogue once, at first run, and makes it the label's text.
 */
#include "app/set_splash_name.h"

#include "catalog/quorbelinth.h"

void SetSplashName::on_first_run() { GameName1->set_text(std::string(quorbelinth::get("AccountName"))); }

platform::TypeInfo SetSplashName::type_info()
{
    return platform::TypeBuilder<SetSplashName>("SetSplashName").field("GameName1", &SetSplashName::GameName1).build();
}
