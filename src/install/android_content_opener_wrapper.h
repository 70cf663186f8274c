// The one place that hands a file in private storage to another app: it checks
// the file is there, then calls the content-opener Java class with the current
// activity and the path. Java handles are looked up once and kept.
#pragma once

#include "platform/java.h"

#include <string>

class AndroidContentOpenerWrapper {
public:
    AndroidContentOpenerWrapper() = delete;

    // Logs an error and returns when the path is empty or names no visible
    // file; otherwise calls the opener. A failure on the Java side
    // (platform::JavaError) passes to the caller.
    static void OpenContent(const std::string& filePath);

    // A new run's start: releases the cached handles (through the bridge
    // that issued them, while it is still the installed one) and empties
    // both caches, so that the next host's bridge looks them up afresh.
    static void reset_for_new_run();

private:
    // The content-opener class, looked up on first use.
    static platform::JavaRef AJC();
    // The current activity, read on first use from the player class.
    static platform::JavaRef Context();

    // Process-wide: install/types.cpp lists every static of this class and
    // starts them over for a new run.
    static platform::JavaRef m_ajc;
    static platform::JavaRef m_context;
    // The bridge the cached handles belong to.
    static platform::JavaBridge* m_bridge;
};
