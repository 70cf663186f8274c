// The phone's Java classes, emulated in C++ for the classes the app uses:
// android.content.Intent, the engine's player class with its current
// activity, and the content-opener class. Handles work like JNI references:
// every lookup or returned object is a new handle until released. Tests can
// read what was called and make a class missing or a member fail.
#pragma once

#include "host/services/host_events.h"
#include "host/services/opener.h"
#include "platform/files.h"
#include "platform/java.h"
#include "platform/share.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// One call across the bridge, as the app made it.
struct JavaCall {
    // "find", "new", "field", "method" or "static".
    std::string kind;
    std::string class_name;
    // Method or field name; "<init>" for new.
    std::string member;
    std::vector<platform::JavaValue> args;
    // "static android.content.Intent.createChooser(#3, \"Share\")"
    std::string text() const;
};

// A value as text: null, true, 42, "text", #id (a handle).
std::string java_value_text(const platform::JavaValue& value);

namespace detail {
struct JavaObject;
}

class JavaEmulator final : public platform::JavaBridge {
public:
    // Files answers the content opener's "is the file there" on the Java side.
    JavaEmulator(Opener& opener, HostEvents& events, const platform::Files& files);
    ~JavaEmulator() override;

    // Where a started share sheet hands its text; none: it is only recorded.
    void set_share(platform::Share* share) { m_share = share; }

    platform::JavaRef find_class(std::string_view qualified_name) override;
    platform::JavaRef new_object(platform::JavaRef java_class, std::vector<platform::JavaValue> args) override;
    platform::JavaValue get_static_field(platform::JavaRef java_class, std::string_view field) override;
    platform::JavaValue call_method(platform::JavaRef object, std::string_view method,
                                    std::vector<platform::JavaValue> args) override;
    platform::JavaValue call_static(platform::JavaRef java_class, std::string_view method,
                                    std::vector<platform::JavaValue> args) override;
    // Releasing null does nothing; an unknown handle is counted in bad_releases().
    void release(platform::JavaRef ref) override;

    // --- for tests
    std::size_t lookups(std::string_view class_name) const;
    std::size_t live_handles() const { return m_handles.size(); }
    std::size_t bad_releases() const { return m_bad_releases; }
    const std::vector<JavaCall>& calls() const { return m_calls; }
    // Calls of this member ("createChooser", "OpenContent", ...), in order.
    std::vector<JavaCall> calls_of(std::string_view member) const;
    // Class name of the object behind a handle; empty when the handle is unknown.
    std::string class_of(platform::JavaRef ref) const;
    // A string field of an Intent behind a handle: "action", "type" or an extra's key.
    std::string intent_value(platform::JavaRef ref, std::string_view key) const;
    // Lookups of this class fail (JavaError, as ClassNotFoundException would).
    void set_class_missing(std::string_view class_name, bool missing = true);
    // Calls of this member of this class (method, static method or static
    // field) throw JavaError with the message.
    void fail_member(std::string_view class_name, std::string_view member, std::string message = "emulated failure");
    void clear_faults();

    static constexpr std::string_view activity_class = "android.app.Activity";

private:
    platform::JavaRef add_handle(std::shared_ptr<detail::JavaObject> object);
    std::shared_ptr<detail::JavaObject> object_of(platform::JavaRef ref, std::string_view use) const;
    void check_fault(std::string_view class_name, std::string_view member) const;
    platform::JavaValue call_on_intent(detail::JavaObject& intent, platform::JavaRef self, std::string_view method,
                                       const std::vector<platform::JavaValue>& args);
    platform::JavaValue start_activity(const std::vector<platform::JavaValue>& args);
    platform::JavaValue open_content(const std::vector<platform::JavaValue>& args);

    Opener& m_opener;
    HostEvents& m_events;
    const platform::Files& m_files;
    platform::Share* m_share = nullptr;
    std::shared_ptr<detail::JavaObject> m_activity;
    std::map<std::uint64_t, std::shared_ptr<detail::JavaObject>> m_handles;
    std::uint64_t m_next_id = 1;
    std::map<std::string, std::size_t, std::less<>> m_lookups;
    std::vector<JavaCall> m_calls;
    std::set<std::string, std::less<>> m_missing;
    std::map<std::pair<std::string, std::string>, std::string> m_failing;
    std::size_t m_bad_releases = 0;
};

} // namespace host
