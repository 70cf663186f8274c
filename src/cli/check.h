// `addon-app check`: is the asset folder and the scene folder fit to ship?
// One line per check on `out`; exit status 0 when every check passed, 1
// otherwise (each fault named on its line).
#pragma once

#include "host/services/settings.h"
#include "platform/registry.h"
#include "platform/result.h"

#include <ostream>
#include <string>
#include <vector>

namespace cli {

struct CheckLine {
    bool ok = false;
    std::string what;
    std::string detail; // the fault, when not ok
};

// Every check, in order: catalogue files present, archives and manifests,
// skins, scenes.
std::vector<CheckLine> check_app(const host::Settings& settings, const platform::TypeRegistry& registry);

int run_check(const host::Settings& settings, const platform::TypeRegistry& registry, std::ostream& out);

// Where a pack archive declares a uuid: a header or a module of one manifest.
struct UuidPlace {
    std::string manifest; // the entry, such as "Torch_BP/manifest.json"
    std::string field;    // "header.uuid" or "modules[N].uuid"
    std::string uuid;
};

// What check finds in one pack archive (a .mcpack or .mcaddon): its faults
// (none when sound) and every header and module uuid of it. Only the entries
// judged are inflated, each within a bound; every entry's name, kind and
// declared size are judged too.
struct PackArchiveCheck {
    std::vector<std::string> faults;
    std::vector<UuidPlace> uuids;
};
PackArchiveCheck check_pack_archive_file(const std::string& path, bool addon);
// The faults of one pack archive's bytes; empty when sound.
std::vector<std::string> check_pack_archive(const std::string& bytes, bool addon);
// What one manifest.json text says: its faults (none when sound), and the
// uuids an archive's check goes on with.
struct ManifestCheck {
    std::vector<std::string> faults;
    // The header's uuid when it is a sound one, else empty.
    std::string header_uuid;
    // The uuid of each dependency that names one.
    std::vector<std::string> dependency_uuids;
};
ManifestCheck check_manifest(const std::string& json_text);
// Whether a skin picture is a 64 x 64 RGBA PNG, or its fault; its header is
// judged before anything is decoded.
platform::Status check_skin_png(const std::string& bytes);

struct ArchiveUuids {
    std::string archive; // its file name in the asset folder
    std::vector<UuidPlace> places;
};
// Every header and module uuid of one archive's bytes (none when it cannot be read).
std::vector<UuidPlace> pack_uuids(const std::string& bytes);
// Each uuid that stands in a second place across the archives, naming both
// places ("B.mcaddon: BP/manifest.json modules[0].uuid repeats A.mcaddon:
// RP/manifest.json header.uuid"); empty when every uuid is unique.
std::vector<std::string> repeated_uuids(const std::vector<ArchiveUuids>& archives);

} // namespace cli
