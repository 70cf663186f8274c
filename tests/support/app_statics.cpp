#include "support/app_statics.h"

#include "app/controller.h"
#include "app/splash.h"
#include "app/splash1.h"
#include "catalog/select_mod.h"
#include "install/android_content_opener_wrapper.h"
#include "install/load_file.h"
#include "install/load_file_mc_1.h"
#include "install/load_file_mc_2.h"
#include "install/load_file_mc_3.h"
#include "skins/save_skin.h"

#include <any>
#include <type_traits>

namespace {

using Tarnowick::Ads::Controller;
using Tarnowick::Ads::SaveSkin;
using Tarnowick::Ads::SelectMod;

// How the guard treats one static.
enum class Handling {
    // Saved, set to its process-start value, restored.
    kept,
    // Emptied on both ends (emptying twice is harmless): a cache of
    // handles that belong to the bridge of the host that filled it,
    // meaningless once that host is gone.
    emptied,
    // Not touched, with the reason beside it in the list.
    left_alone,
};

struct Static {
    const char* name;
    Handling handling;
    std::any (*read)();
    void (*write)(const std::any& value);
};

template <auto& Field>
constexpr Static kept(const char* name)
{
    using T = std::remove_cvref_t<decltype(Field)>;
    return {name, Handling::kept, [] { return std::any(Field); },
            [](const std::any& value) { Field = std::any_cast<T>(value); }};
}

void empty_opener_caches(const std::any&) { AndroidContentOpenerWrapper::reset_caches_for_tests(); }

// Every static field of the app's classes.
const Static kStatics[] = {
    kept<Controller::interIsShow>("Controller::interIsShow"),
    kept<Controller::isDown>("Controller::isDown"),
    kept<Controller::LoadA>("Controller::LoadA"),
    // Only ever grows, and a waiting switch compares its own number with it:
    // an older value put back could make a stale switch current again.
    {"Controller::m_switch_generation", Handling::left_alone, nullptr, nullptr},
    kept<Splash::SceneNumber>("Splash::SceneNumber"),
    kept<Splash1::SceneNumber1>("Splash1::SceneNumber1"),
    kept<SelectMod::MOD>("SelectMod::MOD"),
    kept<SelectMod::SKIN>("SelectMod::SKIN"),
    kept<SaveSkin::isSkin1>("SaveSkin::isSkin1"),
    kept<SaveSkin::isSkin2>("SaveSkin::isSkin2"),
    kept<SaveSkin::isSkin3>("SaveSkin::isSkin3"),
    kept<SaveSkin::isSkin4>("SaveSkin::isSkin4"),
    kept<LoadFile::A>("LoadFile::A"),
    kept<LoadFileMC_1::A>("LoadFileMC_1::A"),
    kept<LoadFileMC_2::A>("LoadFileMC_2::A"),
    kept<LoadFileMC_3::A>("LoadFileMC_3::A"),
    {"AndroidContentOpenerWrapper::m_ajc", Handling::emptied, nullptr, &empty_opener_caches},
    {"AndroidContentOpenerWrapper::m_context", Handling::emptied, nullptr, &empty_opener_caches},
    {"AndroidContentOpenerWrapper::m_bridge", Handling::emptied, nullptr, &empty_opener_caches},
};

std::vector<std::any> read_kept()
{
    std::vector<std::any> values;
    for (const Static& s : kStatics)
        values.push_back(s.handling == Handling::kept ? s.read() : std::any());
    return values;
}

// Read while the program starts, before any test runs. The statics are all
// constant-initialised, so they hold their values before this runs.
const std::vector<std::any> kProcessStart = read_kept();

void write_all(const std::vector<std::any>& values)
{
    for (std::size_t i = 0; i < std::size(kStatics); ++i) {
        const Static& s = kStatics[i];
        if (s.handling != Handling::left_alone)
            s.write(values[i]);
    }
}

} // namespace

struct AppStatics::Saved {
    std::vector<std::any> values;
};

AppStatics::AppStatics() : m_saved(std::make_unique<Saved>(Saved{read_kept()})) { write_all(kProcessStart); }

AppStatics::~AppStatics() { write_all(m_saved->values); }

void AppStatics::start_over() { write_all(kProcessStart); }

std::vector<std::string> AppStatics::names()
{
    std::vector<std::string> out;
    for (const Static& s : kStatics)
        out.emplace_back(s.name);
    return out;
}
