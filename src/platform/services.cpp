/*
 * Keeps one process-wide pointer to the installed platform, handed out as a reference that throws
 * or a pointer that may be null.
 */
#include "platform/services.h"

#include <stdexcept>

namespace platform {
namespace {
Services* g_services = nullptr;
}

Services& services()
{
    if (!g_services)
        throw std::logic_error("no platform services installed");
    return *g_services;
}

Services* installed_services() { return g_services; }

void set_services(Services* services) { g_services = services; }

} // namespace platform
