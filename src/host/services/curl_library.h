// libcurl, loaded on the first web transfer rather than with the program;
// the fetch service's only way to it. Each call takes its argument at its
// own type, so no variable argument list is ever read on our side.
#pragma once

#include <curl/curl.h>

#include <string>

namespace host::curl {

// Loads the library on the first call and initialises it once; without the
// library the first call says why in one error line and this returns false.
bool global_init();

CURL* easy_init();
void easy_cleanup(CURL* curl);
CURLcode easy_perform(CURL* curl);
const char* easy_strerror(CURLcode code);

// An option of curl.h's long range, of its object-point range (a string, a
// handle, a pointer to our data) and of its function-point range.
CURLcode set_long(CURL* curl, CURLoption option, long value);
CURLcode set_pointer(CURL* curl, CURLoption option, const void* value);
using DataCallback = size_t (*)(char* data, size_t size, size_t count, void* user);
using ProgressCallback = int (*)(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
CURLcode set_callback(CURL* curl, CURLoption option, DataCallback callback);
CURLcode set_callback(CURL* curl, CURLoption option, ProgressCallback callback);

CURLcode get_long(CURL* curl, CURLINFO info, long& out);
CURLcode get_off(CURL* curl, CURLINFO info, curl_off_t& out);

CURLU* url();
void url_cleanup(CURLU* url);
CURLUcode url_set(CURLU* url, CURLUPart part, const char* content, unsigned int flags);
const char* url_strerror(CURLUcode code);

} // namespace host::curl
