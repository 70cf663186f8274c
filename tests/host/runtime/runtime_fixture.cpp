/*
 * Describes the Probe component to the type registry, tying the field and operation names that
 * scene JSON uses to its members. It also defines the journal and the counter that all probes
 * share, which a test has to reset before it starts.
 */
#include "host/runtime/runtime_fixture.h"

namespace runtime_test {

std::vector<std::string> Probe::journal;
int Probe::locals_alive = 0;

platform::TypeInfo Probe::type_info()
{
    return platform::TypeBuilder<Probe>("test::Probe")
        .field("tag", &Probe::tag)
        .field("target", &Probe::target)
        .field("label", &Probe::label)
        .field("images", &Probe::images)
        .field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("flag", &Probe::flag)
        .operation("Hide", &Probe::Hide)
        .operation("Show", &Probe::Show)
        .operation("SetCount", &Probe::SetCount)
        .operation("UseTarget", &Probe::UseTarget)
        .operation("Touch", &Probe::Touch)
        .build();
}

} // namespace runtime_test
