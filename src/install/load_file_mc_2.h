// LoadFileMC_2: the install button of the add-on screen whose scene is 16
// (see load_file_mc_scene.h).
#pragma once

#include "install/load_file_mc_scene.h"

class LoadFileMC_2 : public LoadFileMCScene<LoadFileMC_2, 16> {
public:
    static constexpr const char* type_name = "LoadFileMC_2";

    // Process-wide: install/types.cpp lists every static of this class and
    // starts them over for a new run.
    // Set when a run of this class completes; kept for the life of the process.
    static inline bool A = false;
};
