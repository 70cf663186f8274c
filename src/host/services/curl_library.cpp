// libcurl, loaded on the first web transfer rather than with the program:
// the library and the thirty-odd libraries it pulls in (two TLS stacks among
// them) cost several milliseconds at every start, and most runs of `play`
// and `check` never fetch from the web. Only curl.h's types and constants
// are used at build time; every call goes through a pointer looked up in
// the loaded library.
#include "host/services/curl_library.h"

#include "host/common/loaded_library.h"

#include "platform/log.h"

#include <mutex>
#include <string>

namespace {

// The soname of the library the program was built against.
constexpr const char* library_name = "libcurl.so.4";

class CurlLibrary final : public host::LoadedLibrary {
public:
    static const CurlLibrary& get()
    {
        // Workers start transfers: the first one loads it, the others wait.
        static const CurlLibrary library;
        return library;
    }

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
    CurlLibrary() : LoadedLibrary(library_name)
    {
        const bool all = find(global_init, "curl_global_init") && find(easy_init, "curl_easy_init") &&
                         find(easy_cleanup, "curl_easy_cleanup") && find(easy_setopt, "curl_easy_setopt") &&
                         find(easy_getinfo, "curl_easy_getinfo") && find(easy_perform, "curl_easy_perform") &&
                         find(easy_strerror, "curl_easy_strerror") && find(url, "curl_url") &&
                         find(url_cleanup, "curl_url_cleanup") && find(url_set, "curl_url_set") &&
                         find(url_strerror, "curl_url_strerror");
        if (!all)
            give_up();
    }
};

const CurlLibrary& library() { return CurlLibrary::get(); }

} // namespace

namespace host::curl {

bool global_init()
{
    const auto& lib = library();
    if (!lib.loaded()) {
        platform::log_error("web fetches are off: " + lib.error());
        return false;
    }
    return lib.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

CURL* easy_init() { return library().loaded() ? library().easy_init() : nullptr; }

void easy_cleanup(CURL* curl)
{
    if (curl && library().loaded())
        library().easy_cleanup(curl);
}

CURLcode easy_perform(CURL* curl) { return library().loaded() ? library().easy_perform(curl) : CURLE_FAILED_INIT; }

const char* easy_strerror(CURLcode code)
{
    return library().loaded() ? library().easy_strerror(code) : library().error().c_str();
}

// The library reads the one argument after the option at the type the
// option's range names; each is passed at exactly that type.
CURLcode set_long(CURL* curl, CURLoption option, long value)
{
    return library().loaded() ? library().easy_setopt(curl, option, value) : CURLE_FAILED_INIT;
}

CURLcode set_pointer(CURL* curl, CURLoption option, const void* value)
{
    return library().loaded() ? library().easy_setopt(curl, option, const_cast<void*>(value)) : CURLE_FAILED_INIT;
}

CURLcode set_callback(CURL* curl, CURLoption option, DataCallback callback)
{
    return library().loaded() ? library().easy_setopt(curl, option, callback) : CURLE_FAILED_INIT;
}

CURLcode set_callback(CURL* curl, CURLoption option, ProgressCallback callback)
{
    return library().loaded() ? library().easy_setopt(curl, option, callback) : CURLE_FAILED_INIT;
}

CURLcode get_long(CURL* curl, CURLINFO info, long& out)
{
    return library().loaded() ? library().easy_getinfo(curl, info, &out) : CURLE_FAILED_INIT;
}

CURLcode get_off(CURL* curl, CURLINFO info, curl_off_t& out)
{
    return library().loaded() ? library().easy_getinfo(curl, info, &out) : CURLE_FAILED_INIT;
}

CURLU* url() { return library().loaded() ? library().url() : nullptr; }

void url_cleanup(CURLU* url)
{
    if (url && library().loaded())
        library().url_cleanup(url);
}

CURLUcode url_set(CURLU* url, CURLUPart part, const char* content, unsigned int flags)
{
    return library().loaded() ? library().url_set(url, part, content, flags) : CURLUE_OUT_OF_MEMORY;
}

const char* url_strerror(CURLUcode code)
{
    return library().loaded() ? library().url_strerror(code) : library().error().c_str();
}

} // namespace host::curl
