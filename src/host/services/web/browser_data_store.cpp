/*
 * Passes writes on to m_files, then has the page save the data folder.
 */
#include "host/services/web/browser_data_store.h"

#include <emscripten/emscripten.h>

namespace host::web {
namespace {

EM_JS(void, addon_save_data_folder, (), { Module.addonPage.saveDataFolder(); });

} // namespace

void BrowserDataStore::write_all(std::string_view path, std::span<const std::byte> bytes)
{
    m_files.write_all(path, bytes);
    // Last, so the page is asked only after m_files was given the bytes.
    addon_save_data_folder();
}

} // namespace host::web
