// libcurl, loaded on the first web transfer rather than with the program:
// the library and the thirty-odd libraries it pulls in (two TLS stacks among
// them) cost several milliseconds at every start, and most runs of `play`
// and `check` never fetch from the web. These definitions stand in for the
// entry points the fetch service calls and pass each call on to the library
// once it is loaded. They stay inside the program (hidden), so that neither
// libcurl itself nor a module the program loads ever binds to them.
//
// Without the library every transfer fails to start, and the first use says
// why in one error line.
#define CURL_DISABLE_TYPECHECK
#pragma GCC visibility push(hidden)
#include <curl/curl.h>
#pragma GCC visibility pop

#include "platform/log.h"

#include <dlfcn.h>

#include <cstdarg>
#include <mutex>
#include <string>

namespace {

// The soname of the library the program was built against.
constexpr const char* library_name = "libcurl.so.4";

class CurlLibrary {
public:
    static const CurlLibrary& get()
    {
        // Workers start transfers: the first one loads it, the others wait.
        static const CurlLibrary library;
        return library;
    }

    bool loaded() const { return m_handle != nullptr; }
    const std::string& error() const { return m_error; }

    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    CURLU* (*url)() = nullptr;
    void (*url_cleanup)(CURLU*) = nullptr;
    CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int) = nullptr;
    const char* (*url_strerror)(CURLUcode) = nullptr;

private:
    CurlLibrary()
    {
        // Kept to the end of the process: handles may outlive any owner here.
        m_handle = dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            const char* why = dlerror();
            m_error = std::string(library_name) + " cannot be loaded: " + (why ? why : "unknown error");
            return;
        }
        const bool all = find(global_init, "curl_global_init") && find(easy_init, "curl_easy_init") &&
                         find(easy_cleanup, "curl_easy_cleanup") && find(easy_setopt, "curl_easy_setopt") &&
                         find(easy_getinfo, "curl_easy_getinfo") && find(easy_perform, "curl_easy_perform") &&
                         find(easy_strerror, "curl_easy_strerror") && find(url, "curl_url") &&
                         find(url_cleanup, "curl_url_cleanup") && find(url_set, "curl_url_set") &&
                         find(url_strerror, "curl_url_strerror");
        if (!all) {
            dlclose(m_handle);
            m_handle = nullptr;
        }
    }

    template <class F>
    bool find(F& function, const char* name)
    {
        function = reinterpret_cast<F>(dlsym(m_handle, name));
        if (!function)
            m_error = std::string(library_name) + " has no " + name;
        return function != nullptr;
    }

    void* m_handle = nullptr;
    std::string m_error;
};

const CurlLibrary& library() { return CurlLibrary::get(); }

} // namespace

// Parenthesised names: curl.h may define macros of the same names. The
// signatures are curl.h's own, an enum before the `...` included: clang warns
// of va_start after a parameter that is promoted, which an int-sized enum is
// not in any ABI the library is built for.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

CURLcode(curl_global_init)(long flags)
{
    const auto& lib = library();
    if (!lib.loaded()) {
        platform::log_error("web fetches are off: " + lib.error());
        return CURLE_FAILED_INIT;
    }
    return lib.global_init(flags);
}

CURL*(curl_easy_init)() { return library().loaded() ? library().easy_init() : nullptr; }

void(curl_easy_cleanup)(CURL* curl)
{
    if (curl && library().loaded())
        library().easy_cleanup(curl);
}

// An option's number says the type of its one argument (curl.h's
// CURLOPTTYPE_ ranges): it is taken as that type and passed on as it came.
CURLcode(curl_easy_setopt)(CURL* curl, CURLoption option, ...)
{
    if (!library().loaded())
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode rc = CURLE_OK;
    // curl_off_t is a long on this platform, not on every one: the branches
    // only look alike here.
    if (option < CURLOPTTYPE_OBJECTPOINT)
        // NOLINTNEXTLINE(bugprone-branch-clone)
        rc = library().easy_setopt(curl, option, va_arg(args, long));
    else if (option >= CURLOPTTYPE_FUNCTIONPOINT && option < CURLOPTTYPE_OFF_T)
        rc = library().easy_setopt(curl, option, va_arg(args, void (*)()));
    else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        rc = library().easy_setopt(curl, option, va_arg(args, curl_off_t));
    else // an object, a string, a list, a blob: a pointer
        rc = library().easy_setopt(curl, option, va_arg(args, void*));
    va_end(args);
    return rc;
}

// Every piece of information is written through the one pointer given.
CURLcode(curl_easy_getinfo)(CURL* curl, CURLINFO info, ...)
{
    if (!library().loaded())
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return library().easy_getinfo(curl, info, out);
}

CURLcode(curl_easy_perform)(CURL* curl)
{
    return library().loaded() ? library().easy_perform(curl) : CURLE_FAILED_INIT;
}

const char*(curl_easy_strerror)(CURLcode code)
{
    return library().loaded() ? library().easy_strerror(code) : library().error().c_str();
}

CURLU*(curl_url)() { return library().loaded() ? library().url() : nullptr; }

void(curl_url_cleanup)(CURLU* url)
{
    if (url && library().loaded())
        library().url_cleanup(url);
}

CURLUcode(curl_url_set)(CURLU* url, CURLUPart part, const char* content, unsigned int flags)
{
    return library().loaded() ? library().url_set(url, part, content, flags) : CURLUE_OUT_OF_MEMORY;
}

const char*(curl_url_strerror)(CURLUcode code)
{
    return library().loaded() ? library().url_strerror(code) : library().error().c_str();
}
