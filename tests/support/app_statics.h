// Keeps the app's process-wide values for one test. Made, it saves every
// static field of the app's classes and sets each to its value at process
// start; gone, it puts back what it saved. Make it before the host of the
// test (a fixture's first member, or the first local), so that it is gone
// after the host and nothing the host's scene did outlives the test.
//
// The one list of those statics is kStatics in app_statics.cpp; every header
// that owns one points here. A static added to the app and not to the list
// fails AppStatics.KnowsEveryStaticOfTheAppsClasses.
#pragma once

#include <memory>
#include <string>
#include <vector>

class AppStatics {
public:
    AppStatics();
    ~AppStatics();
    AppStatics(const AppStatics&) = delete;
    AppStatics& operator=(const AppStatics&) = delete;

    // Every static at its process-start value again, for the next host of a
    // test that makes several in turn; what was saved is kept for the end.
    void start_over();

    // "Class::field" of every static the list knows, those left alone too.
    static std::vector<std::string> names();

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};
