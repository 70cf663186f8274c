// The one fetch-and-store routine behind every export: fetch an address (an
// asset folder path joined with a name, or a web address), then either log
// the fetch's error text or hand the body to a handler, releasing the fetch
// in every case. Also the handler that writes the body into private storage.
#pragma once

#include "platform/step_routine.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>

// What to do with the complete body of a successful fetch.
using BodyHandler = std::function<void(std::span<const std::byte> body)>;
// Told after the error text of a failed fetch has been logged.
using FailureHandler = std::function<void()>;
// Hands the path of a written copy to whoever opens it.
using ContentLoader = std::function<void(std::string path)>;

// Whether the export handler passes the written copy on to be opened.
enum class Opening { open, write_only };

// A fresh, not yet started routine. Its one wait is the fetch; the address is
// used unchanged (no escaping, blanks kept).
platform::StepRoutine BeginDownloadingContent(std::string address, BodyHandler handler, FailureHandler on_failure = {});

// Writes the body to the private data folder joined with `file_name`
// (replacing an earlier copy as a whole), then, with Opening::open, hands the
// copy's path to `load_content`. A failed write throws platform::FileError and
// hands nothing over.
BodyHandler ExportHandler(std::string file_name, Opening opening, ContentLoader load_content = {});

// The asset folder path joined with a name: the source address of an export.
std::string asset_address(const std::string& file_name);
