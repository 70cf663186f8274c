/*
 * Reads three flags from the catalogue and, for each one that is set, copies the matching title to
 * its label.
 */
#include "catalog/set_select_mod_name.h"

#include "catalog/quorbelinth.h"

void SetSelectModName::fill_titles(std::string_view flag1, std::string_view flag2, std::string_view flag3)
{
    // Titles stay English whatever the display language.
    if (flag1 == "1")
        Name1->set_text(quorbelinth::get("ModName1EN"));
    // Each flag counts alone: "1", "0", "1" fills Name1 and Name3 and leaves Name2.
    if (flag2 == "1")
        Name2->set_text(quorbelinth::get("ModName2EN"));
    if (flag3 == "1")
        Name3->set_text(quorbelinth::get("ModName3EN"));
}

void SetSelectModName::on_first_run()
{
    // All three flags are fetched before any label is written, so a missing flag key throws with
    // the labels untouched.
    fill_titles(quorbelinth::get("ModName1"), quorbelinth::get("ModName2"), quorbelinth::get("ModName3"));
}

platform::TypeInfo SetSelectModName::type_info()
{
    return platform::TypeBuilder<SetSelectModName>("SetSelectModName")
        .field("Name1", &SetSelectModName::Name1)
        .field("Name2", &SetSelectModName::Name2)
        .field("Name3", &SetSelectModName::Name3)
        .field("Name4", &SetSelectModName::Name4)
        .build();
}
