// Keeps the app's process-wide values for one test. Made, it saves every
// static field of the app's classes and starts each over from its value at
// process start, as a new run does; gone, it puts back what it saved. Make it
// before the host of the test (a fixture's first member, or the first local),
// so that it is gone after the host and nothing the host's scene did outlives
// the test.
//
// The statics belong to their folders: each logic folder's types.h reaches
// its table (app_statics(), catalog_statics(), ...). A static added to the
// app and not to its folder's table fails
// AppStatics.KnowsEveryStaticOfTheAppsClasses.
#pragma once

#include "platform/statics.h"

#include <string>
#include <vector>

class AppStatics {
public:
    AppStatics();

    // Every static at its process-start value again, for the next host of a
    // test that makes several in turn; what was saved is kept for the end.
    void start_over();

    // "Class::field" of every static the folders' tables know, those left
    // alone too.
    static std::vector<std::string> names();

private:
    platform::KeptStatics m_kept;
};
