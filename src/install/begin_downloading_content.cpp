#include "install/begin_downloading_content.h"

#include "platform/fetch.h"
#include "platform/log.h"
#include "platform/services.h"

#include <utility>

platform::StepRoutine BeginDownloadingContent(std::string address, BodyHandler handler, FailureHandler on_failure)
{
    // Nothing here releases the fetch by hand: the handle's destructor does,
    // and as a local of the body the handle is destroyed when the body ends,
    // when an error from a handler leaves the body (locals are unwound before
    // the routine keeps the error), and with the frame when the routine is
    // ended at its wait.
    platform::FetchHandle www = platform::services().fetcher().create_get(address);
    www->start();
    auto completed = platform::wait_for(*www);
    co_await completed;

    if (www->connection_error() || www->http_error()) {
        platform::log_message(www->error_text());
        if (on_failure)
            on_failure();
    } else if (handler) {
        handler(www->body());
    }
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
