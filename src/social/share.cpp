#include "social/share.h"

#include "platform/java.h"
#include "platform/services.h"
#include "social/store_page.h"

#include <variant>
#include <vector>

namespace {

// Every handle one press makes, released when the press is over, also when a
// call on the Java side fails half-way (the error still goes up to the
// runtime, which logs it).
class Handles {
public:
    explicit Handles(platform::JavaBridge& java) : m_java(java) {}
    ~Handles()
    {
        for (auto it = m_refs.rbegin(); it != m_refs.rend(); ++it)
            m_java.release(*it);
    }
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;

    platform::JavaRef keep(platform::JavaRef ref)
    {
        if (ref)
            m_refs.push_back(ref);
        return ref;
    }
    // A call's result: a handle is kept for release, anything else dropped.
    platform::JavaValue keep(platform::JavaValue value)
    {
        if (const auto* ref = std::get_if<platform::JavaRef>(&value))
            keep(*ref);
        return value;
    }

private:
    platform::JavaBridge& m_java;
    std::vector<platform::JavaRef> m_refs;
};

std::vector<platform::JavaValue> args_of(std::initializer_list<platform::JavaValue> values) { return values; }

} // namespace

void Share::OnShareClicked()
{
    auto& java = platform::services().java();
    Handles handles(java);

    platform::JavaRef intent_class = handles.keep(java.find_class(platform::java_names::intent_class));
    platform::JavaRef player_class = handles.keep(java.find_class(platform::java_names::player_class));
    platform::JavaRef intent = handles.keep(java.new_object(intent_class, {}));

    // The results of these three calls are the intent itself; only their
    // handles need releasing.
    platform::JavaValue action_send = java.get_static_field(intent_class, "ACTION_SEND");
    handles.keep(java.call_method(intent, "setAction", args_of({action_send})));
    platform::JavaValue extra_text = java.get_static_field(intent_class, "EXTRA_TEXT");
    handles.keep(java.call_method(intent, "putExtra", args_of({extra_text, social::store_page_address()})));
    handles.keep(java.call_method(intent, "setType", args_of({std::string("text/plain")})));

    platform::JavaValue activity =
        handles.keep(java.get_static_field(player_class, platform::java_names::player_activity_field));
    platform::JavaValue chooser =
        handles.keep(java.call_static(intent_class, "createChooser", args_of({intent, std::string("Share")})));
    java.call_method(std::holds_alternative<platform::JavaRef>(activity) ? std::get<platform::JavaRef>(activity)
                                                                         : platform::JavaRef{},
                     "startActivity", args_of({chooser}));
}

platform::TypeInfo Share::type_info()
{
    return platform::TypeBuilder<Share>("Share").operation("OnShareClicked", &Share::OnShareClicked).build();
}
