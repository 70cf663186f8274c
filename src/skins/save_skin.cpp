/*
 * Turns button presses into skin downloads whose bytes end up in the gallery. Skins 1 to 4 only
 * raise a shared static flag here and ask for a rewarded video; the download routine itself comes
 * from the matching save method and is started elsewhere. Skins 5 and 6 start their routine in the
 * same press. Each skin routine looks up its catalogue name, which serves both as asset name and
 * as gallery name.
 */
#include "skins/save_skin.h"

#include "ads/is_controller.h"
#include "app/controller.h"
#include "catalog/display_language.h"
#include "catalog/quorbelinth.h"
#include "install/begin_downloading_content.h"
#include "platform/gallery.h"
#include "platform/log.h"
#include "platform/services.h"

#include <utility>

namespace Tarnowick::Ads {

bool SaveSkin::isSkin1 = false;
bool SaveSkin::isSkin2 = false;
bool SaveSkin::isSkin3 = false;
bool SaveSkin::isSkin4 = false;

namespace {

const char* const sample_pack = "furn.mcpack";

// Gives the picture to the gallery under its catalogue name. The gallery's
// answer changes nothing for the user, but a refusal must not pass unseen.
BodyHandler gallery_handler(std::string name)
{
    // The name is captured by value because the body arrives after this function has returned.
    return [name = std::move(name)](std::span<const std::byte> body) {
        if (auto saved = platform::services().gallery().save_image(body, SaveSkin::album, name); !saved)
            platform::log_warning("gallery refused " + name + ": " + saved.error());
    };
}

// An empty `after_save` means the gallery handler is used alone.
platform::StepRoutine save_skin(const char* key, BodyHandler after_save = {}, FailureHandler on_failure = {})
{
    std::string name(quorbelinth::get(key));
    BodyHandler save = gallery_handler(name);
    if (after_save) {
        // The old handler is moved into the new one before the assignment, so the two chain.
        // `after_save` runs even when the gallery refused the picture, since a refusal is only
        // logged.
        save = [save = std::move(save), after_save = std::move(after_save)](std::span<const std::byte> body) {
            save(body);
            after_save(body);
        };
    }
    return ::BeginDownloadingContent(asset_address(name), std::move(save), std::move(on_failure));
}

} // namespace

void SaveSkin::arm_and_ask_for_video(bool& flag)
{
    // Raised before the request, so the flag already stands whenever the video closes.
    flag = true;
    _ISController->ShowRewarded();
    start(e());
}

void SaveSkin::SaveSkinToGallery1() { arm_and_ask_for_video(isSkin1); }
void SaveSkin::SaveSkinToGallery2() { arm_and_ask_for_video(isSkin2); }
void SaveSkin::SaveSkinToGallery3() { arm_and_ask_for_video(isSkin3); }
void SaveSkin::SaveSkinToGallery4() { arm_and_ask_for_video(isSkin4); }

void SaveSkin::save_now(platform::StepRoutine save)
{
    // The same alternation as the screen changes: every second press shows
    // an interstitial.
    Controller& controller = *_Controller;
    // The flag belongs to the controller, so screen changes and presses share one sequence.
    // Starting from false, the first press only sets it and the second shows the interstitial and
    // clears it.
    if (controller.ads) {
        _ISController->ShowInterstitial();
        controller.ads = false;
    } else {
        controller.ads = true;
    }
    start(std::move(save));
    start(e());
}

void SaveSkin::SaveSkinToGallery5() { save_now(save5()); }
void SaveSkin::SaveSkinToGallery6() { save_now(save6()); }

void SaveSkin::Save() { start(BeginDownloadingContent()); }

void SaveSkin::Toast() { start(e()); }

platform::StepRoutine SaveSkin::save1() { return save_skin("Skin1"); }
platform::StepRoutine SaveSkin::save2()
{
    return save_skin(
        "Skin2", [](std::span<const std::byte>) { platform::log_message("SKIN DOWNLOAD"); },
        [] { platform::log_message("SKIN NOT DOWNLOAD"); });
}
platform::StepRoutine SaveSkin::save3() { return save_skin("Skin3"); }
platform::StepRoutine SaveSkin::save4() { return save_skin("Skin4"); }
platform::StepRoutine SaveSkin::save5() { return save_skin("Skin5"); }
platform::StepRoutine SaveSkin::save6() { return save_skin("Skin6"); }

platform::StepRoutine SaveSkin::BeginDownloadingContent()
{
    // The leading `::` is needed: the member of the same name takes no arguments and would hide
    // the free function.
    return ::BeginDownloadingContent(asset_address(sample_pack), ExportHandler(sample_pack, Opening::write_only));
}

platform::StepRoutine SaveSkin::e()
{
    // The text is set before the label appears and is looked up each time, so it follows the
    // current language.
    toast->set_text(std::string(saved_to_gallery_text(current_display_language())));
    toast->node().set_shown(true);
    auto shown = platform::wait_seconds(2.0);
    co_await shown;
    toast->node().set_shown(false);
}

platform::TypeInfo SaveSkin::type_info()
{
    return platform::TypeBuilder<SaveSkin>("Tarnowick::Ads::SaveSkin")
        .field("toast", &SaveSkin::toast)
        .field("_ISController", &SaveSkin::_ISController)
        .field("_Controller", &SaveSkin::_Controller)
        .operation("SaveSkinToGallery1", &SaveSkin::SaveSkinToGallery1)
        .operation("SaveSkinToGallery2", &SaveSkin::SaveSkinToGallery2)
        .operation("SaveSkinToGallery3", &SaveSkin::SaveSkinToGallery3)
        .operation("SaveSkinToGallery4", &SaveSkin::SaveSkinToGallery4)
        .operation("SaveSkinToGallery5", &SaveSkin::SaveSkinToGallery5)
        .operation("SaveSkinToGallery6", &SaveSkin::SaveSkinToGallery6)
        .operation("Save", &SaveSkin::Save)
        .operation("Toast", &SaveSkin::Toast)
        .build();
}

} // namespace Tarnowick::Ads
