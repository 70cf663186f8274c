/*
 * Checks that a file exists, then passes the current activity and the file's path to a static Java
 * method. The class and activity handles are filled on first use and shared by later calls, along
 * with the bridge they came from. The getters test only the handle, not the bridge, so
 * reset_for_new_run has to come before another bridge is used.
 */
#include "install/android_content_opener_wrapper.h"

#include "platform/log.h"
#include "platform/services.h"

#include <variant>
#include <vector>

platform::JavaRef AndroidContentOpenerWrapper::m_ajc{};
platform::JavaRef AndroidContentOpenerWrapper::m_context{};
platform::JavaBridge* AndroidContentOpenerWrapper::m_bridge = nullptr;

void AndroidContentOpenerWrapper::OpenContent(const std::string& filePath)
{
    if (filePath.empty() || !platform::services().files().exists(filePath)) {
        platform::log_error("File does not exist at path or permission denied: " + filePath);
        return;
    }
    platform::JavaRef opener = AJC();
    std::vector<platform::JavaValue> args;
    args.emplace_back(Context());
    args.emplace_back(filePath);
    platform::services().java().call_static(opener, "OpenContent", std::move(args));
}

platform::JavaRef AndroidContentOpenerWrapper::AJC()
{
    if (!m_ajc) {
        auto& java = platform::services().java();
        m_ajc = java.find_class(platform::java_names::content_opener_class);
        m_bridge = &java;
    }
    return m_ajc;
}

platform::JavaRef AndroidContentOpenerWrapper::Context()
{
    if (!m_context) {
        auto& java = platform::services().java();
        platform::JavaRef player = java.find_class(platform::java_names::player_class);
        platform::JavaRef activity;
        try {
            platform::JavaValue value = java.get_static_field(player, platform::java_names::player_activity_field);
            if (const auto* ref = std::get_if<platform::JavaRef>(&value))
                activity = *ref;
            // A null field, or one that holds no object, throws before m_context is set, so the
            // next call looks the activity up again.
            if (!activity)
                throw platform::JavaError("no current activity in " + std::string(platform::java_names::player_class) +
                                          "." + std::string(platform::java_names::player_activity_field));
        } catch (...) {
            // The class handle serves only the field read, so it is released on failure as well as
            // on success.
            java.release(player);
            throw;
        }
        java.release(player);
        m_context = activity;
        m_bridge = &java;
    }
    return m_context;
}

void AndroidContentOpenerWrapper::reset_for_new_run()
{
    // With no platform installed, the handles' bridge is gone with it.
    auto* services = platform::installed_services();
    platform::JavaBridge* current = services ? &services->java() : nullptr;
    // m_bridge stays null until a first lookup completes, so a reset before that releases nothing.
    if (current && current == m_bridge) {
        current->release(m_ajc);
        current->release(m_context);
    }
    m_ajc = {};
    m_context = {};
    m_bridge = nullptr;
}
