#include "cli/check.h"

#include "catalog/quorbelinth.h"
#include "cli/folder_check.h"
#include "host/host.h"

#include <nlohmann/json.hpp>
#include <zip.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace cli {
namespace {

// The bytes of a file, when it can be read.
std::optional<std::string> read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (!in && !in.eof())
        return std::nullopt;
    return std::move(buffer).str();
}

bool is_v4_uuid(const std::string& text)
{
    static const std::regex pattern("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    return std::regex_match(text, pattern);
}

bool is_version(const nlohmann::json& v)
{
    return v.is_array() && v.size() == 3 &&
           std::all_of(v.begin(), v.end(), [](const nlohmann::json& n) { return n.is_number_unsigned(); });
}

// The entries of a zip held in memory.
struct ZipEntries {
    std::map<std::string, std::string> files; // name -> bytes
};

platform::Result<ZipEntries> read_zip(const std::string& bytes)
{
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerror);
    if (!source) {
        auto error = platform::error(zip_error_strerror(&zerror));
        zip_error_fini(&zerror);
        return error;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerror);
    if (!archive) {
        auto error = platform::error(std::string("not a readable zip archive: ") + zip_error_strerror(&zerror));
        zip_source_free(source);
        zip_error_fini(&zerror);
        return error;
    }
    zip_error_fini(&zerror);
    std::unique_ptr<zip_t, void (*)(zip_t*)> guard(archive, [](zip_t* z) { zip_discard(z); });
    ZipEntries out;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return platform::error("entry " + std::to_string(i) + " cannot be read");
        std::string name = st.name;
        if (!name.empty() && name.back() == '/')
            continue;
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!file)
            return platform::error(name + ": " + zip_strerror(archive));
        std::string data;
        char chunk[16384];
        zip_int64_t n;
        while ((n = zip_fread(file, chunk, sizeof chunk)) > 0)
            data.append(chunk, static_cast<std::size_t>(n));
        // A read error includes a failed CRC check of the entry.
        bool ok = n == 0;
        std::string why = ok ? "" : zip_file_strerror(file);
        zip_fclose(file);
        if (!ok)
            return platform::error(name + ": " + why);
        out.files[name] = std::move(data);
    }
    return out;
}

CheckLine line(bool ok, std::string what, std::string detail = {}) { return {ok, std::move(what), std::move(detail)}; }

std::string join(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : "; ") + item;
    return out;
}

void check_scenes(const host::Settings& settings, const platform::TypeRegistry& registry, std::vector<CheckLine>& out)
{
    const fs::path list = fs::path(settings.scenes_dir) / "scenes.json";
    std::error_code ec;
    // The same rule every run starts with.
    if (auto usable = scene_folder_usable(settings.scenes_dir); !usable) {
        out.push_back(line(false, "scene list", usable.error()));
        return;
    }
    // A host of its own, in a scratch folder, so that loading the scenes
    // touches none of the user's folders.
    const fs::path scratch = fs::temp_directory_path() / ("addon-app-check-" + std::to_string(::getpid()));
    host::Settings s = settings;
    s.data_dir = (scratch / "data").string();
    s.gallery_dir = (scratch / "gallery").string();
    s.opener = host::OpenerMode::record;
    s.trace_file.clear();
    s.ads_profile = "default";
    if (auto created = host::Host::create(s, registry); !created) {
        out.push_back(line(false, "scene list " + list.string(), created.error()));
    } else {
        host::Host& app = **created;
        const auto& scenes = app.runtime().scene_list();
        if (scenes.empty()) {
            const auto& read = app.scene_list_status();
            out.push_back(line(false, "scene list " + list.string(), read ? "lists no scene" : read.error()));
        } else {
            out.push_back(
                line(true, "scene list " + list.string() + " (" + std::to_string(scenes.size()) + " scenes)"));
        }
        for (const auto& [index, file] : scenes) {
            const std::string what = "scene " + std::to_string(index) + " " + fs::path(file).filename().string();
            if (auto loaded = app.runtime().load_scene_file(file, index); !loaded) {
                out.push_back(line(false, what, loaded.error()));
                continue;
            }
            // Every picture the scene draws is in the asset folder.
            std::vector<std::string> missing;
            std::set<std::string> seen;
            app.runtime().scene()->walk([&](host::Node& node) {
                std::string picture;
                if (auto* image = node.part<host::ImagePart>())
                    picture = image->picture;
                if (picture.empty())
                    if (auto* raw = node.part<host::RawImagePart>())
                        picture = raw->picture;
                if (picture.empty() || !seen.insert(picture).second)
                    return;
                std::error_code e;
                if (!fs::is_regular_file(fs::path(settings.assets_dir) / picture, e))
                    missing.push_back(node.path() + " draws " + picture + ", which is not in the asset folder");
            });
            out.push_back(missing.empty() ? line(true, what + " loads") : line(false, what, join(missing)));
        }
    }
    fs::remove_all(scratch, ec);
}

} // namespace

ManifestCheck check_manifest(const std::string& json_text)
{
    ManifestCheck check;
    auto& faults = check.faults;
    auto& header_uuid = check.header_uuid;
    nlohmann::json m;
    // The library says what is wrong with a text only in what it throws.
    try {
        m = nlohmann::json::parse(json_text);
    } catch (const std::exception& e) {
        faults.push_back(std::string("manifest.json is not JSON: ") + e.what());
        return check;
    }
    if (!m.is_object()) {
        faults.push_back("manifest.json is not an object");
        return check;
    }
    static const std::set<std::string> allowed{"format_version", "capabilities", "dependencies",
                                               "header",         "modules",      "metadata"};
    for (const auto& [key, value] : m.items())
        if (!allowed.count(key))
            faults.push_back("unknown top-level key \"" + key + "\"");
    if (!m.contains("format_version") || m["format_version"] != 2)
        faults.push_back("format_version is not 2");

    if (!m.contains("header") || !m["header"].is_object()) {
        faults.push_back("no header");
    } else {
        const auto& h = m["header"];
        for (const char* key : {"name", "description"})
            if (!h.contains(key) || !h[key].is_string())
                faults.push_back(std::string("header has no ") + key);
        if (!h.contains("uuid") || !h["uuid"].is_string() || !is_v4_uuid(h["uuid"].get<std::string>()))
            faults.push_back("header uuid is not a lower-case version-4 uuid");
        else
            header_uuid = h["uuid"].get<std::string>();
        if (!h.contains("version") || !is_version(h["version"]))
            faults.push_back("header version is not [major, minor, patch]");
        if (!h.contains("min_engine_version") || !is_version(h["min_engine_version"]))
            faults.push_back("header min_engine_version is not [major, minor, patch]");
    }

    if (!m.contains("modules") || !m["modules"].is_array() || m["modules"].empty()) {
        faults.push_back("no modules");
    } else {
        std::set<std::string> uuids;
        for (std::size_t i = 0; i < m["modules"].size(); ++i) {
            const auto& mod = m["modules"][i];
            const std::string where = "module " + std::to_string(i + 1);
            if (!mod.is_object()) {
                faults.push_back(where + " is not an object");
                continue;
            }
            if (!mod.contains("type") || !mod["type"].is_string() || mod["type"].get<std::string>().empty())
                faults.push_back(where + " has no type");
            if (!mod.contains("uuid") || !mod["uuid"].is_string() || !is_v4_uuid(mod["uuid"].get<std::string>())) {
                faults.push_back(where + " uuid is not a lower-case version-4 uuid");
            } else {
                const auto uuid = mod["uuid"].get<std::string>();
                if (uuid == header_uuid)
                    faults.push_back(where + " reuses the header's uuid");
                if (!uuids.insert(uuid).second)
                    faults.push_back(where + " reuses another module's uuid");
            }
            if (!mod.contains("version") || !is_version(mod["version"]))
                faults.push_back(where + " version is not [major, minor, patch]");
        }
    }

    if (m.contains("dependencies")) {
        if (!m["dependencies"].is_array()) {
            faults.push_back("dependencies is not a list");
        } else {
            for (const auto& dep : m["dependencies"]) {
                if (dep.is_object() && dep.contains("uuid") && dep["uuid"].is_string()) {
                    if (!is_v4_uuid(dep["uuid"].get<std::string>()))
                        faults.push_back("a dependency's uuid is not a lower-case version-4 uuid");
                    check.dependency_uuids.push_back(dep["uuid"].get<std::string>());
                } else if (!(dep.is_object() && dep.contains("module_name"))) {
                    faults.push_back("a dependency names no uuid");
                }
            }
        }
    }
    return check;
}

platform::Status check_skin_png(const std::string& bytes)
{
    using platform::error;
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return error("too large");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    const auto reason = [] { return std::string(stbi_failure_reason() ? stbi_failure_reason() : "unknown"); };
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels))
        return error("not a PNG picture (" + reason() + ")");
    // Decode it whole: a damaged picture can have a sound header.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!pixels)
        return error("the PNG does not decode (" + reason() + ")");
    stbi_image_free(pixels);
    if (w != 64 || h != 64)
        return error("is " + std::to_string(w) + " x " + std::to_string(h) + ", not 64 x 64");
    if (channels != 4)
        return error("has " + std::to_string(channels) + " channels, not RGBA");
    return {};
}

std::vector<std::string> check_pack_archive(const std::string& bytes, bool addon)
{
    auto read = read_zip(bytes);
    if (!read)
        return {read.error()};
    const ZipEntries& zip = *read;

    struct Pack {
        std::string folder, uuid;
        std::vector<std::string> dependencies;
    };
    std::vector<Pack> packs;
    std::vector<std::string> faults;
    for (const auto& [name, data] : zip.files) {
        fs::path p(name);
        if (p.filename() != "manifest.json")
            continue;
        const std::string folder = p.parent_path().string();
        if (folder.empty() || folder.find('/') != std::string::npos) {
            faults.push_back(name + ": a manifest belongs in a pack folder at the top of the archive");
            continue;
        }
        auto manifest = check_manifest(data);
        for (const auto& f : manifest.faults)
            faults.push_back(name + ": " + f);
        Pack pack{folder, std::move(manifest.header_uuid), std::move(manifest.dependency_uuids)};
        auto icon = zip.files.find(folder + "/pack_icon.png");
        if (icon == zip.files.end())
            faults.push_back(folder + ": no pack_icon.png");
        else if (int w = 0, h = 0, c = 0; !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(icon->second.data()),
                                                                 static_cast<int>(icon->second.size()), &w, &h, &c))
            faults.push_back(folder + "/pack_icon.png is not a PNG picture");
        packs.push_back(std::move(pack));
    }
    if (packs.empty())
        faults.push_back("no pack manifest in the archive");
    else if (!addon && packs.size() != 1)
        faults.push_back("a .mcpack holds one pack, this one " + std::to_string(packs.size()));
    else if (addon && packs.size() < 2)
        faults.push_back("a .mcaddon holds several packs, this one " + std::to_string(packs.size()));

    std::set<std::string> headers;
    for (const auto& pack : packs)
        if (!pack.uuid.empty() && !headers.insert(pack.uuid).second)
            faults.push_back(pack.folder + ": another pack has the same header uuid");
    if (addon) {
        for (const auto& pack : packs)
            for (const auto& dep : pack.dependencies)
                if (!headers.count(dep))
                    faults.push_back(pack.folder + ": depends on " + dep + ", which no pack of the archive is");
    }
    return faults;
}

std::vector<UuidPlace> pack_uuids(const std::string& bytes)
{
    std::vector<UuidPlace> places;
    auto zip = read_zip(bytes);
    if (!zip)
        return places; // the archive's own check names why
    for (const auto& [name, data] : zip->files) {
        if (fs::path(name).filename() != "manifest.json")
            continue;
        const auto m = nlohmann::json::parse(data, nullptr, /*allow_exceptions=*/false);
        if (!m.is_object())
            continue;
        if (m.contains("header") && m["header"].is_object() && m["header"].contains("uuid") &&
            m["header"]["uuid"].is_string())
            places.push_back({name, "header.uuid", m["header"]["uuid"].get<std::string>()});
        if (!m.contains("modules") || !m["modules"].is_array())
            continue;
        for (std::size_t i = 0; i < m["modules"].size(); ++i) {
            const auto& mod = m["modules"][i];
            if (mod.is_object() && mod.contains("uuid") && mod["uuid"].is_string())
                places.push_back({name, "modules[" + std::to_string(i) + "].uuid", mod["uuid"].get<std::string>()});
        }
    }
    return places;
}

std::vector<std::string> repeated_uuids(const std::vector<ArchiveUuids>& archives)
{
    struct First {
        const ArchiveUuids* archive;
        const UuidPlace* place;
    };
    std::map<std::string, First> first;
    std::vector<std::string> repeats;
    for (const auto& archive : archives) {
        for (const auto& place : archive.places) {
            auto [at, fresh] = first.try_emplace(place.uuid, First{&archive, &place});
            if (fresh)
                continue;
            const auto& [earlier_archive, earlier] = at->second;
            // Repeats inside one manifest, and two headers of one archive, are
            // named by that archive's own check already.
            const bool same_archive = earlier_archive == &archive;
            if (same_archive && (earlier->manifest == place.manifest ||
                                 (earlier->field == "header.uuid" && place.field == "header.uuid")))
                continue;
            repeats.push_back(archive.archive + ": " + place.manifest + " " + place.field + " repeats " +
                              earlier_archive->archive + ": " + earlier->manifest + " " + earlier->field);
        }
    }
    return repeats;
}

std::vector<CheckLine> check_app(const host::Settings& settings, const platform::TypeRegistry& registry)
{
    std::vector<CheckLine> out;
    const fs::path assets(settings.assets_dir);
    std::error_code ec;
    if (auto usable = asset_folder_usable(settings.assets_dir); !usable)
        out.push_back(line(false, "asset folder", usable.error()));
    else
        out.push_back(line(true, "asset folder " + settings.assets_dir));

    struct Item {
        std::string key, name;
    };
    std::vector<Item> packs, skins;
    for (const char* key : {"FileName1", "FileName2", "FileName3"})
        packs.push_back({key, quorbelinth::get(key)});
    packs.push_back({"sample", "furn.mcpack"});
    for (const char* key : {"Skin1", "Skin2", "Skin3", "Skin4", "Skin5", "Skin6"})
        skins.push_back({key, quorbelinth::get(key)});
    std::vector<ArchiveUuids> uuids; // of the archives read, in the order above

    for (const auto& item : packs) {
        const std::string what = item.name + " (" + item.key + ")";
        std::optional<std::string> read;
        if (fs::is_regular_file(assets / item.name, ec))
            read = read_file(assets / item.name);
        if (!read) {
            out.push_back(line(false, what, "missing from the asset folder"));
            continue;
        }
        const std::string& bytes = *read;
        const bool addon = fs::path(item.name).extension() == ".mcaddon";
        if (!addon && fs::path(item.name).extension() != ".mcpack") {
            out.push_back(line(false, what, "is neither a .mcaddon nor a .mcpack"));
            continue;
        }
        auto faults = check_pack_archive(bytes, addon);
        out.push_back(faults.empty() ? line(true, what + " is a sound " + (addon ? ".mcaddon" : ".mcpack"))
                                     : line(false, what, join(faults)));
        uuids.push_back({item.name, pack_uuids(bytes)});
    }
    // The game tells packs apart by uuid alone: one shared between two
    // archives makes it refuse the second import or mix the two up.
    if (!uuids.empty()) {
        const auto repeats = repeated_uuids(uuids);
        out.push_back(repeats.empty() ? line(true, "every pack and module uuid is unique across the archives")
                                      : line(false, "pack and module uuids", join(repeats)));
    }
    // Skin5 and Skin6 name the same file: check it once, under both keys.
    std::vector<std::pair<std::string, std::string>> skin_keys; // name, keys; in catalogue order
    for (const auto& item : skins) {
        auto same =
            std::find_if(skin_keys.begin(), skin_keys.end(), [&](const auto& s) { return s.first == item.name; });
        if (same == skin_keys.end())
            skin_keys.emplace_back(item.name, item.key);
        else
            same->second += ", " + item.key;
    }
    for (const auto& [name, keys] : skin_keys) {
        const std::string what = "skin \"" + name + "\" (" + keys + ")";
        std::optional<std::string> bytes;
        if (fs::is_regular_file(assets / name, ec))
            bytes = read_file(assets / name);
        if (!bytes) {
            out.push_back(line(false, what, "missing from the asset folder"));
            continue;
        }
        auto skin = check_skin_png(*bytes);
        out.push_back(skin ? line(true, what + " is a 64 x 64 RGBA PNG") : line(false, what, skin.error()));
    }
    check_scenes(settings, registry, out);
    return out;
}

int run_check(const host::Settings& settings, const platform::TypeRegistry& registry, std::ostream& out)
{
    auto lines = check_app(settings, registry);
    std::size_t faults = 0;
    for (const auto& l : lines) {
        out << (l.ok ? "ok     " : "FAULT  ") << l.what << (l.ok ? "" : ": " + l.detail) << '\n';
        faults += l.ok ? 0 : 1;
    }
    if (faults == 0)
        out << "check passed: " << lines.size() << " checks" << std::endl;
    else
        out << "check failed: " << faults << " of " << lines.size() << " checks" << std::endl;
    return faults == 0 ? 0 : 1;
}

} // namespace cli
