/*
 * Gives the program libzip's functions through pointers looked up by name at run time. The first
 * use of any function in cli::zip builds one shared ZipLibrary, which looks up every entry point;
 * the wrappers then pass their arguments on unchanged. They do not test the pointers, so
 * available() has to succeed before any of the others is called.
 */
#include "cli/zip_library.h"

#include "host/common/loaded_library.h"

#include <string>

namespace {

// The soname of the library the program was built against.
constexpr const char* library_name = "libzip.so.4";

// One process-wide table of entry points, usable only as a full set.
class ZipLibrary final : public host::LoadedLibrary {
public:
    static const ZipLibrary& get()
    {
        // Built on the first call, once even with several threads, and kept until exit. A failed
        // load is therefore remembered and not tried again.
        static const ZipLibrary library;
        return library;
    }

    // decltype takes just the type from libzip's header and does not use the function, so no
    // link-time reference arises and each pointer keeps the declared signature. Each stays null
    // until its lookup succeeds.
    decltype(&::zip_open) open = nullptr;
    decltype(&::zip_open_from_source) open_from_source = nullptr;
    decltype(&::zip_source_buffer_create) source_buffer_create = nullptr;
    decltype(&::zip_source_free) source_free = nullptr;
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_error_init) error_init = nullptr;
    decltype(&::zip_error_init_with_code) error_init_with_code = nullptr;
    decltype(&::zip_error_fini) error_fini = nullptr;
    decltype(&::zip_error_strerror) error_strerror = nullptr;
    decltype(&::zip_strerror) strerror = nullptr;
    decltype(&::zip_get_num_entries) get_num_entries = nullptr;
    decltype(&::zip_stat_index) stat_index = nullptr;
    decltype(&::zip_file_get_external_attributes) file_get_external_attributes = nullptr;
    decltype(&::zip_fopen_index) fopen_index = nullptr;
    decltype(&::zip_fread) fread = nullptr;
    decltype(&::zip_fclose) fclose = nullptr;
    decltype(&::zip_file_strerror) file_strerror = nullptr;

private:
    ZipLibrary() : LoadedLibrary(library_name)
    {
        // The chain stops at the first name not found: without `zip_stat_index`, the five names
        // after it are not looked up and their pointers stay null. A new entry point needs a
        // member above and a line here.
        const bool all = find(open, "zip_open") && find(open_from_source, "zip_open_from_source") &&
                         find(source_buffer_create, "zip_source_buffer_create") &&
                         find(source_free, "zip_source_free") && find(discard, "zip_discard") &&
                         find(error_init, "zip_error_init") && find(error_init_with_code, "zip_error_init_with_code") &&
                         find(error_fini, "zip_error_fini") && find(error_strerror, "zip_error_strerror") &&
                         find(strerror, "zip_strerror") && find(get_num_entries, "zip_get_num_entries") &&
                         find(stat_index, "zip_stat_index") &&
                         find(file_get_external_attributes, "zip_file_get_external_attributes") &&
                         find(fopen_index, "zip_fopen_index") && find(fread, "zip_fread") &&
                         find(fclose, "zip_fclose") && find(file_strerror, "zip_file_strerror");
        // A partial set is not kept, so that callers need one check instead of one per function.
        if (!all)
            give_up();
    }
};

const ZipLibrary& library() { return ZipLibrary::get(); }

} // namespace

namespace cli::zip {

// Triggers the load if nothing has yet, and passes on the library's own error text.
platform::Status available()
{
    if (!library().loaded())
        return platform::error(library().error());
    return {};
}

zip_t* open(const char* path, int flags, int* error) { return library().open(path, flags, error); }
// On success the archive takes over the source; only after a failure does the caller still have to
// release it with source_free.
zip_t* open_from_source(zip_source_t* source, int flags, zip_error_t* error)
{
    return library().open_from_source(source, flags, error);
}
// With free_data 0 the buffer stays the caller's and must outlive the source; otherwise libzip
// releases it with free().
zip_source_t* source_buffer_create(const void* data, zip_uint64_t size, int free_data, zip_error_t* error)
{
    return library().source_buffer_create(data, size, free_data, error);
}
void source_free(zip_source_t* source) { library().source_free(source); }
// Closes the archive without writing changes back.
void discard(zip_t* archive) { library().discard(archive); }
void error_init(zip_error_t* error) { library().error_init(error); }
// Turns the plain code that open() stores through its `error` into a zip_error_t that
// error_strerror can describe; error_fini ends its use.
void error_init_with_code(zip_error_t* error, int code) { library().error_init_with_code(error, code); }
void error_fini(zip_error_t* error) { library().error_fini(error); }
const char* error_strerror(zip_error_t* error) { return library().error_strerror(error); }
const char* strerror(zip_t* archive) { return library().strerror(archive); }
zip_int64_t get_num_entries(zip_t* archive, zip_flags_t flags) { return library().get_num_entries(archive, flags); }
int stat_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat)
{
    return library().stat_index(archive, index, flags, stat);
}
int file_get_external_attributes(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_uint8_t* opsys,
                                 zip_uint32_t* attributes)
{
    return library().file_get_external_attributes(archive, index, flags, opsys, attributes);
}
zip_file_t* fopen_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags)
{
    return library().fopen_index(archive, index, flags);
}
// Gives the number of bytes read, 0 at the end of the entry and -1 on an error, which
// file_strerror describes.
zip_int64_t fread(zip_file_t* file, void* buffer, zip_uint64_t size) { return library().fread(file, buffer, size); }
int fclose(zip_file_t* file) { return library().fclose(file); }
const char* file_strerror(zip_file_t* file) { return library().file_strerror(file); }

} // namespace cli::zip
