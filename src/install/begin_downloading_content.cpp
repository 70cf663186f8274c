#include "install/begin_downloading_content.h"

#include "platform/fetch.h"
#include "platform/log.h"
#include "platform/services.h"

#include <utility>

platform::StepRoutine BeginDownloadingContent(std::string address, BodyHandler handler, FailureHandler on_failure)
{
    platform::FetchHandle www = platform::services().fetcher().create_get(address);
    www->start();
    auto completed = platform::wait_for(*www);
    co_await completed;

    try {
        if (www->connection_error() || www->http_error()) {
            platform::log_message(www->error_text());
            if (on_failure)
                on_failure();
        } else if (handler) {
            handler(www->body());
        }
    } catch (...) {
        // A failed write or hand-over ends the routine, but never with the
        // fetch (and the body it holds) still alive.
        www.release();
        throw;
    }
    www.release();
}

BodyHandler ExportHandler(std::string file_name, Opening opening, ContentLoader load_content)
{
    return [file_name = std::move(file_name), opening,
            load_content = std::move(load_content)](std::span<const std::byte> body) {
        auto& services = platform::services();
        std::string destination = services.files().join(services.app().data_folder(), file_name);
        services.files().write_all(destination, body);
        if (opening == Opening::open && load_content)
            load_content(destination);
    };
}

std::string asset_address(const std::string& file_name)
{
    auto& services = platform::services();
    return services.files().join(services.app().asset_folder(), file_name);
}
