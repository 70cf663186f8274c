/*
 * Turns the general progress run into what an install screen shows: each step fills the bar and,
 * if wanted, rewrites the percentage label, and the caller's end steps are handed through to run
 * last.
 */
#include "install/install_progress.h"

#include "install/progress_steps.h"

#include <cmath>
#include <utility>

std::string percent_text(float percent) { return std::to_string(std::lround(static_cast<double>(percent))) + "%"; }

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

platform::StepRoutine install_progress_run(const platform::Ref<platform::UiImage>& bar,
                                           const platform::Ref<platform::UiLabel>& percent, PercentLabel with_label,
                                           std::function<void()> finish)
{
    return progress_steps(
        0.05,
        [bar, percent, with_label](float value) {
            bar->set_fill(value);
            // Tested before the label is touched, so a caller without one can pass an empty
            // reference with PercentLabel::none.
            if (with_label == PercentLabel::shown)
                percent->set_text(percent_text(value * 100.0f));
        },
        std::move(finish));
}
