// A bridge to the phone's Java classes: look up a class, create an object,
// read a static field, call a method or a static method, release a handle.
// A failure on the Java side surfaces as a JavaError thrown by the call.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class JavaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A handle to a Java class or object; 0 is null.
struct JavaRef {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const JavaRef&, const JavaRef&) = default;
};

using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::string, JavaRef>;

class JavaBridge {
public:
    virtual ~JavaBridge() = default;
    virtual JavaRef find_class(std::string_view qualified_name) = 0;
    virtual JavaRef new_object(JavaRef java_class, std::vector<JavaValue> args) = 0;
    virtual JavaValue get_static_field(JavaRef java_class, std::string_view field) = 0;
    virtual JavaValue call_method(JavaRef object, std::string_view method, std::vector<JavaValue> args) = 0;
    virtual JavaValue call_static(JavaRef java_class, std::string_view method, std::vector<JavaValue> args) = 0;
    virtual void release(JavaRef ref) = 0;
};

// Java names the app and the host agree on.
namespace java_names {
inline constexpr std::string_view intent_class = "android.content.Intent";
// The host's player class; its static field holds the current activity.
inline constexpr std::string_view player_class = "org.tarnowick.host.HostPlayer";
inline constexpr std::string_view player_activity_field = "currentActivity";
inline constexpr std::string_view content_opener_class = "org.tarnowick.opener.ContentOpener";
} // namespace java_names

} // namespace platform
