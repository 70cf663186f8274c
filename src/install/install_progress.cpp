#include "install/install_progress.h"

#include <cmath>

std::string percent_text(float percent)
{
    return std::to_string(std::lround(static_cast<double>(percent))) + "%";
}

std::string install_word(DisplayLanguage language)
{
    switch (language) {
    case DisplayLanguage::Russian: return "Установить";
    case DisplayLanguage::Spanish: return "Instalar";
    case DisplayLanguage::Portuguese: return "Instale";
    case DisplayLanguage::Arabic: return "تثبيت";
    case DisplayLanguage::English: break;
    }
    return "Install";
}

platform::StepRoutine install_progress_run(platform::Ref<platform::UiImage> bar,
                                           platform::Ref<platform::UiLabel> percent, PercentLabel with_label,
                                           std::function<void()> finish)
{
    float i = 0.01f;
    auto first = platform::wait_seconds(0.05);
    co_await first;
    for (;;) {
        bar->set_fill(i);
        if (with_label == PercentLabel::shown)
            percent->set_text(percent_text(i * 100.0f));
        i += 0.01f;
        if (!(i < 1.0f))
            break;
        auto next = platform::wait_seconds(0.05);
        co_await next;
    }
    if (finish)
        finish();
}
