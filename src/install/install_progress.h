// The timed progress run shared by the install buttons of the add-on screens:
// about five seconds of 1 % steps on a bar (and a percentage label), then the
// caller's end steps. Also the texts the run shows.
#pragma once

#include "catalog/display_language.h"
#include "platform/ref.h"
#include "platform/step_routine.h"
#include "platform/ui.h"

#include <functional>
#include <string>

enum class PercentLabel { shown, none };

// "37%": the percentage rounded to the nearest whole number (halves away
// from zero), no decimals, no separators.
std::string percent_text(float percent);

// The install button's word in the language.
std::string install_word(DisplayLanguage language);

// A fresh run: waits 0.05 s, then 100 updates of the bar (0.01 more each,
// counted in 32-bit floating point, as the shown percentages are) 0.05 s
// apart, then `finish` with no further wait. The label is left alone with
// PercentLabel::none.
platform::StepRoutine install_progress_run(const platform::Ref<platform::UiImage>& bar,
                                           const platform::Ref<platform::UiLabel>& percent, PercentLabel with_label,
                                           std::function<void()> finish);
