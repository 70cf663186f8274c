// LoadFileMC_3: the install button of the add-on screen whose scene is 21
// (see load_file_mc_scene.h).
#pragma once

#include "install/load_file_mc_scene.h"

class LoadFileMC_3 : public LoadFileMCScene<LoadFileMC_3, 21> {
public:
    static constexpr const char* type_name = "LoadFileMC_3";

    // Process-wide: install/types.cpp lists every static of this class and
    // starts them over for a new run.
    // Set when a run of this class completes; kept for the life of the process.
    static inline bool A = false;
};
