// libzip, loaded the first time `check` opens an archive rather than with the
// program: it and the crypto and compression libraries it pulls in cost
// every start of `--version`, `play` and the window, which never read a zip.
// Only zip.h's types and constants are used at build time.
#pragma once

#include "platform/result.h"

#include <zip.h>

namespace cli::zip {

// The loaded library, or why it cannot be loaded ("libzip.so.4 cannot be
// loaded: why"). Loaded once, kept to the end of the process.
platform::Status available();

// The calls `check` makes, each valid only once available() said so.
zip_t* open(const char* path, int flags, int* error);
zip_t* open_from_source(zip_source_t* source, int flags, zip_error_t* error);
zip_source_t* source_buffer_create(const void* data, zip_uint64_t size, int free_data, zip_error_t* error);
void source_free(zip_source_t* source);
void discard(zip_t* archive);
void error_init(zip_error_t* error);
void error_init_with_code(zip_error_t* error, int code);
void error_fini(zip_error_t* error);
const char* error_strerror(zip_error_t* error);
const char* strerror(zip_t* archive);
zip_int64_t get_num_entries(zip_t* archive, zip_flags_t flags);
int stat_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat);
int file_get_external_attributes(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_uint8_t* opsys,
                                 zip_uint32_t* attributes);
zip_file_t* fopen_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags);
zip_int64_t fread(zip_file_t* file, void* buffer, zip_uint64_t size);
int fclose(zip_file_t* file);
const char* file_strerror(zip_file_t* file);

} // namespace cli::zip
