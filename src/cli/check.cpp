/*
 * Judges the pack archives, skin pictures and scenes of an asset folder and prints one line per
 * finding. run_check calls check_app, which sends each archive through check_opened: read_archive
 * inflates the few entries that matter, judge_archive turns them into faults, and uuids_of lists
 * their uuids for repeated_uuids to compare across archives. Skins go through read_file and
 * check_skin_png, and check_scenes loads each listed scene in a scratch host. Faults are collected
 * as text rather than stopping at the first, so that one run names as many problems as it can.
 */
#include "cli/check.h"

#include "catalog/quorbelinth.h"
#include "cli/zip_library.h"
#include "host/host.h"
#include "platform/console_text.h"
#include "scripting/folder_check.h"

#include <nlohmann/json.hpp>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace cli {
namespace {

// What check reads, and no more: an archive's entries are inflated only when
// judged, and a picture is decoded only once its header is right.
constexpr std::uint64_t kKiB = 1024;
// The 64-bit type matters for the limits built on it: 4096 * kMiB is 4294967296, one more than an
// unsigned 32-bit number can hold.
constexpr std::uint64_t kMiB = 1024 * kKiB;
// An entry the game would have to unpack, whether judged or not.
constexpr std::uint64_t kEntryLimit = 1024 * kMiB;
// All the entries of one archive, unpacked.
constexpr std::uint64_t kArchiveLimit = 4096 * kMiB;
// A manifest.json or a picture read whole into memory; a skin file too.
constexpr std::uint64_t kManifestLimit = 256 * kKiB;
// An icon that declares more becomes a fault in read_archive; a skin file that holds more becomes
// an error from read_file.
constexpr std::uint64_t kPictureLimit = 16 * kMiB;

// One wording for each place that catches std::bad_alloc, so that a shortage reads the same
// whether it hits an archive, a skin, the scenes or the whole run.
const char* const kOutOfMemory = "ran out of memory while checking it";

std::string size_text(std::uint64_t bytes)
{
    // Division drops the remainder: 1536 bytes read as "1 KiB". The limits printed with it are
    // whole units, so they come out exact, such as "256 KiB" and "16 MiB".
    return bytes < kMiB ? std::to_string(bytes / kKiB) + " KiB" : std::to_string(bytes / kMiB) + " MiB";
}

// The bytes of a file, when it can be read and holds at most `limit` bytes;
// a longer file is the error "larger than".
platform::Result<std::string> read_file(const fs::path& path, std::uint64_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return platform::error("cannot be read");
    std::string data;
    char chunk[16384];
    // The last read usually comes up short and fails the stream, yet gcount still tells how many
    // bytes arrived. A file of 20000 bytes gives 16384, then 3616 with a failed read, then 0,
    // which ends the loop. Without the gcount test the tail would be lost.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        data.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Tested after each chunk, so a file of any length costs at most one chunk beyond the
        // limit in memory.
        if (data.size() > limit)
            return platform::error("is larger than the " + size_text(limit) + " it may be");
    }
    // End of file and a short read also fail the stream; only bad() tells a real input error from
    // a normal end.
    if (in.bad())
        return platform::error("cannot be read");
    return data;
}

// The third group must start with 4 (the version) and the fourth with 8, 9, a or b (the variant),
// so 6f1c2a3b-1d2e-4f5a-8b6c-0123456789ab passes. Upper-case digits fail, which lets uuids be
// compared elsewhere as plain strings.
bool is_v4_uuid(const std::string& text)
{
    // Static, so the expression is compiled on the first call and reused for each later uuid.
    static const std::regex pattern("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    return std::regex_match(text, pattern);
}

// Takes exactly three whole numbers of zero or more. [1, 0, 0] passes; [1, 0], [1, -1, 0], [1, 0,
// 0.5] and the string "1.0.0" do not.
bool is_version(const nlohmann::json& v)
{
    return v.is_array() && v.size() == 3 &&
           std::all_of(v.begin(), v.end(), [](const nlohmann::json& n) { return n.is_number_unsigned(); });
}

using ZipHandle = std::unique_ptr<zip_t, void (*)(zip_t*)>;

ZipHandle zip_handle(zip_t* archive)
{
    // Discard closes without writing anything back, which suits archives that are opened only to
    // be read.
    return {archive, [](zip_t* z) { zip::discard(z); }};
}

// The zip source reads straight from `bytes` and makes no copy, so the string must outlive the
// returned handle. The callers here hold it by reference until check_opened has returned.
platform::Result<ZipHandle> open_zip_bytes(const std::string& bytes)
{
    // The library must be known to be available before any other zip call is made.
    if (auto loaded = zip::available(); !loaded)
        return platform::error(loaded.error());
    zip_error_t zerror;
    zip::error_init(&zerror);
    // The 0 tells libzip not to free the buffer, which stays the string's own.
    zip_source_t* source = zip::source_buffer_create(bytes.data(), bytes.size(), 0, &zerror);
    if (!source) {
        // The message is copied into the result first, because its text belongs to zerror and goes
        // with error_fini.
        auto error = platform::error(zip::error_strerror(&zerror));
        zip::error_fini(&zerror);
        return error;
    }
    // ZIP_CHECKCONS asks libzip for stricter consistency checks of the archive's structure, so
    // some damaged archives are refused already here.
    zip_t* archive = zip::open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerror);
    if (!archive) {
        auto error = platform::error(std::string("not a readable zip archive: ") + zip::error_strerror(&zerror));
        // A successful open takes over the source; after a failed one it still belongs to this
        // function and has to be freed here.
        zip::source_free(source);
        zip::error_fini(&zerror);
        return error;
    }
    zip::error_fini(&zerror);
    return zip_handle(archive);
}

// Opened where it lies: libzip reads the central directory and, later, only
// the entries asked for.
platform::Result<ZipHandle> open_zip_file(const fs::path& path)
{
    if (auto loaded = zip::available(); !loaded)
        return platform::error(loaded.error());
    int code = 0;
    zip_t* archive = zip::open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        // Opening by path reports a bare code, so an error object is built from it just to obtain
        // the message.
        zip_error_t zerror;
        zip::error_init_with_code(&zerror, code);
        auto error = platform::error(std::string("not a readable zip archive: ") + zip::error_strerror(&zerror));
        zip::error_fini(&zerror);
        return error;
    }
    return zip_handle(archive);
}

// Why an entry's name or kind would let the game write outside the pack
// folder, or "" when it cannot.
std::string unsafe_entry(zip_t* archive, zip_uint64_t index, const std::string& name)
{
    // The tests run in order and the first that matches is returned, so an entry gets at most one
    // of these reasons.
    if (!name.empty() && name.front() == '/')
        return "an absolute path";
    if (name.find('\\') != std::string::npos)
        return "a backslash in the name";
    // Walks the name one path part at a time and compares whole parts. "a/../b" is caught at its
    // second part, while "a..b" is an ordinary name. The last part has no slash after it, so min
    // turns npos into the name's length, and from then moves past the end and stops the loop.
    for (std::size_t from = 0; from <= name.size();) {
        const std::size_t to = std::min(name.find('/', from), name.size());
        if (name.compare(from, to - from, "..") == 0)
            return "a path that climbs out with ..";
        from = to + 1;
    }
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // For entries made on Unix the upper 16 bits of the attributes hold the file mode, whose type
    // bits tell a link from a plain file. Attributes from other systems mean something else, hence
    // the test of opsys first.
    if (zip::file_get_external_attributes(archive, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX &&
        ((attributes >> 16) & S_IFMT) == S_IFLNK)
        return "a symbolic link";
    return {};
}

// The entries of an archive check judges, read whole: each manifest.json and
// the pack_icon.png beside it. Every other entry is only looked at.
struct ArchiveContents {
    std::map<std::string, std::string> manifests; // name -> text
    std::map<std::string, std::string> icons;     // name -> bytes
    std::set<std::string> files;                  // every entry that is no folder
    // Problems that do not stop the reading. judge_archive starts its own list from these.
    std::vector<std::string> faults;
};

// One entry, inflated in bounded reads: never more than its declared size,
// whatever the stream holds.
platform::Result<std::string> read_entry(zip_t* archive, zip_uint64_t index, const std::string& name,
                                         std::uint64_t declared)
{
    zip_file_t* file = zip::fopen_index(archive, index, 0);
    if (!file)
        return platform::error(name + ": " + zip::strerror(archive));
    std::string data;
    // The declared size comes from the archive itself; judge has already held it against a limit,
    // so this cannot reserve more than that limit.
    data.reserve(static_cast<std::size_t>(declared));
    char chunk[16384];
    zip_int64_t n = 0;
    while ((n = zip::fread(file, chunk, sizeof chunk)) > 0) {
        // Tested before appending, so `data` never grows past the declared size even when the
        // stream goes on.
        if (data.size() + static_cast<std::uint64_t>(n) > declared) {
            zip::fclose(file);
            return platform::error(name + ": holds more than the " + std::to_string(declared) + " bytes it declares");
        }
        data.append(chunk, static_cast<std::size_t>(n));
    }
    // A read error includes a failed CRC check of the entry.
    const bool ok = n == 0;
    // Copied before fclose, since the message belongs to the open entry.
    std::string why = ok ? "" : zip::file_strerror(file);
    zip::fclose(file);
    if (!ok)
        return platform::error(name + ": " + why);
    return data;
}

// Works in two passes. The first looks at the name, kind and declared size of each entry without
// inflating anything; the second inflates the manifests and then their icons. An entry whose
// details cannot be had fails the whole archive, whereas an unwelcome name or size is only noted
// as a fault and reading goes on.
platform::Result<ArchiveContents> read_archive(zip_t* archive)
{
    struct Entry {
        zip_uint64_t index;
        std::uint64_t size;
    };
    // Sorted by name, so that faults come out in the same order however the archive arranges its
    // entries.
    std::map<std::string, Entry> files;
    ArchiveContents out;
    std::uint64_t total = 0;
    const zip_int64_t count = zip::get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        // libzip marks in `valid` which fields it filled in; name and size may be used only when
        // their bits are set.
        if (zip::stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
            return platform::error("entry " + std::to_string(i) + " cannot be read");
        const std::string name = st.name;
        if (auto unsafe = unsafe_entry(archive, index, name); !unsafe.empty())
            out.faults.push_back(name + ": " + unsafe);
        if (st.size > kEntryLimit)
            out.faults.push_back(name + ": declares " + std::to_string(st.size) + " bytes, more than the " +
                                 size_text(kEntryLimit) + " an entry may hold");
        // The clamp keeps one absurd size from wrapping the sum round to a small number. A single
        // entry over the limit still adds 4294967297, which is enough to put the total over it.
        total += std::min<std::uint64_t>(st.size, kArchiveLimit + 1);
        // Folder entries end in a slash. Their name and size have been judged by now, but they
        // hold nothing to read.
        if (!name.empty() && name.back() == '/')
            continue;
        // When two entries share a name, try_emplace keeps the first, and that is the one inflated
        // later. Both still count towards the total.
        files.try_emplace(name, Entry{index, st.size});
        out.files.insert(name);
    }
    if (total > kArchiveLimit)
        out.faults.push_back("its entries declare more than the " + size_text(kArchiveLimit) +
                             " an archive may hold unpacked");

    const auto judge = [&](const std::string& name, const Entry& entry, std::uint64_t limit,
                           std::map<std::string, std::string>& into) {
        // Compared before anything is inflated, so an oversized entry costs a fault and no memory.
        if (entry.size > limit) {
            out.faults.push_back(name + ": declares " + std::to_string(entry.size) + " bytes, more than the " +
                                 size_text(limit) + " check reads");
            return;
        }
        auto data = read_entry(archive, entry.index, name, entry.size);
        if (!data)
            out.faults.push_back(data.error());
        else
            into[name] = std::move(*data);
    };
    // Looks for manifest.json at any depth, not just where one belongs, so that judge_archive can
    // name a misplaced one.
    for (const auto& [name, entry] : files)
        if (fs::path(name).filename() == "manifest.json")
            judge(name, entry, kManifestLimit, out.manifests);
    // Goes by the manifests actually read: an icon is inflated only when its manifest was. An
    // absent icon is no fault yet; judge_archive finds that out from `files`.
    for (const auto& [name, text] : out.manifests) {
        const auto icon = files.find(fs::path(name).parent_path().string() + "/pack_icon.png");
        if (icon != files.end())
            judge(icon->first, icon->second, kPictureLimit, out.icons);
    }
    return out;
}

// The detail is printed only for a fault, so passing lines leave it empty.
CheckLine line(bool ok, std::string what, std::string detail = {}) { return {ok, std::move(what), std::move(detail)}; }

std::string join(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : "; ") + item;
    return out;
}

// Loads the scenes for real, in a host of its own, and adds one line for the list and one for each
// scene in it. If the folder is unusable or the host cannot be made, a single failed line stands
// for all the scenes.
void check_scenes(const host::Settings& settings, const platform::TypeRegistry& registry, std::vector<CheckLine>& out)
{
    const fs::path list = fs::path(settings.scenes_dir) / "scenes.json";
    std::error_code ec;
    // The same rule every run starts with.
    if (auto usable = scripting::scene_folder_usable(settings.scenes_dir); !usable) {
        out.push_back(line(false, "scene list", usable.error()));
        return;
    }
    // A host of its own, in a scratch folder, so that loading the scenes
    // touches none of the user's folders. The folder is made here, fresh and
    // under a name no one else can hold, so that removing it afterwards
    // removes only what this check made.
    const fs::path temp = fs::temp_directory_path(ec);
    std::string pattern = (temp / "addon-app-check-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's, so `pattern` holds the real folder
    // afterwards. The test of ec comes first because without a temporary directory `temp` is empty
    // and the pattern would be relative to the current folder.
    if (ec || !::mkdtemp(pattern.data())) {
        out.push_back(line(false, "scene list " + list.string(),
                           "cannot make a scratch folder in " + (ec ? "$TMPDIR" : temp.string()) + ": " +
                               (ec ? ec.message() : std::strerror(errno))));
        return;
    }
    const fs::path scratch = pattern;
    // Removes the scratch folder on each way out, an exception included. It is declared before the
    // host is created, so the host is destroyed first and its folders are removed only after it is
    // gone. Errors go into a code, because a destructor must not throw.
    struct RemoveScratch {
        const fs::path& path;
        ~RemoveScratch()
        {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } remove_scratch{scratch};
    // A copy, so the caller's settings stay as they were. scenes_dir and assets_dir are kept,
    // because those are what is being checked.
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
            // An empty list has two causes: the list was read and names nothing, or it could not
            // be read. The status tells which message is right.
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
                // There is no scene to walk after a failed load, but the remaining ones are still
                // tried.
                continue;
            }
            // Every picture the scene draws is in the asset folder.
            std::vector<std::string> missing;
            // Fresh for each scene: a picture missing from two scenes is reported for both, but
            // within one scene only the first node that draws it is named.
            std::set<std::string> seen;
            app.runtime().scene()->walk([&](host::Node& node) {
                std::string picture;
                if (auto* image = node.part<host::ImagePart>())
                    picture = image->picture;
                // The raw image is consulted only when the node has no image part or that part
                // names no picture.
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
}

} // namespace

// Gathers as many faults as it can from one text. Only a text that does not parse, or whose top
// level is not an object, ends it early, since nothing further could be looked up. Each field is
// tested with contains and for its type before it is read, because reading a missing key or a
// wrong type from a const json value is not allowed.
ManifestCheck check_manifest(const std::string& json_text)
{
    ManifestCheck check;
    auto& faults = check.faults;
    auto& header_uuid = check.header_uuid;
    nlohmann::json m;
    // The library says what is wrong with a text only in what it throws.
    try {
        m = nlohmann::json::parse(json_text);
    } catch (const nlohmann::json::exception& e) {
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
        // The uuid is kept only when it is well formed. Otherwise header_uuid stays empty, which
        // the module test below and judge_archive both rely on.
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
            // Counted from 1 for the reader, so modules[0] is "module 1".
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
                // Only well-formed uuids reach the two comparisons. One can therefore never equal
                // an empty header_uuid, and a bad header does not bring false repeats with it.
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
                // An entry that carries a uuid string is judged by it. Without one, a module_name
                // is enough, and such an entry adds nothing to dependency_uuids.
                if (dep.is_object() && dep.contains("uuid") && dep["uuid"].is_string()) {
                    if (!is_v4_uuid(dep["uuid"].get<std::string>()))
                        faults.push_back("a dependency's uuid is not a lower-case version-4 uuid");
                    // Kept even when malformed. In a .mcaddon it then gets a second fault, because
                    // no pack header can match it.
                    check.dependency_uuids.push_back(dep["uuid"].get<std::string>());
                } else if (!(dep.is_object() && dep.contains("module_name"))) {
                    faults.push_back("a dependency names no uuid");
                }
            }
        }
    }
    return check;
}

// Goes from the cheapest test to the dearest: length, header, dimensions, channels and last the
// full decode. Success means 64 x 64 pixels, four channels and a picture that decodes.
platform::Status check_skin_png(const std::string& bytes)
{
    using platform::error;
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return error("too large");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    // stb_image keeps only its latest failure, so this must be called right after the call that
    // failed.
    const auto reason = [] { return std::string(stbi_failure_reason() ? stbi_failure_reason() : "unknown"); };
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels))
        return error("not a PNG picture (" + reason() + ")");
    // The header says enough to refuse it: a wrong picture is never decoded,
    // however large it says it is.
    if (w != 64 || h != 64)
        return error("is " + std::to_string(w) + " x " + std::to_string(h) + ", not 64 x 64");
    if (channels != 4)
        return error("has " + std::to_string(channels) + " channels, not RGBA");
    // Decode it whole: a damaged picture can have a sound header.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!pixels)
        return error("the PNG does not decode (" + reason() + ")");
    // The pixels serve only to prove that the picture decodes.
    stbi_image_free(pixels);
    return {};
}

namespace {

// Turns what read_archive gathered into the final faults. Each manifest is judged alone first,
// then the number of packs against the kind of archive, and last the packs against each other.
std::vector<std::string> judge_archive(const ArchiveContents& zip, bool addon)
{
    struct Pack {
        std::string folder, uuid;
        std::vector<std::string> dependencies;
    };
    std::vector<Pack> packs;
    std::vector<std::string> faults = zip.faults;
    for (const auto& [name, data] : zip.manifests) {
        fs::path p(name);
        const std::string folder = p.parent_path().string();
        // Exactly one folder is wanted: "pack/manifest.json" gives "pack" and passes,
        // "manifest.json" gives an empty folder, and "a/b/manifest.json" gives "a/b". The last two
        // are faulted and do not count as packs.
        if (folder.empty() || folder.find('/') != std::string::npos) {
            faults.push_back(name + ": a manifest belongs in a pack folder at the top of the archive");
            continue;
        }
        auto manifest = check_manifest(data);
        for (const auto& f : manifest.faults)
            faults.push_back(name + ": " + f);
        Pack pack{folder, std::move(manifest.header_uuid), std::move(manifest.dependency_uuids)};
        const std::string icon_name = folder + "/pack_icon.png";
        auto icon = zip.icons.find(icon_name);
        // Three cases: the archive has no such entry; it has one that read_archive refused or
        // failed to read; or the bytes are here and their header is examined. The icon's
        // dimensions are not judged and its pixels are not decoded.
        if (!zip.files.count(icon_name))
            faults.push_back(folder + ": no pack_icon.png");
        else if (icon == zip.icons.end())
            ; // why it was not read is a fault already
        else if (int w = 0, h = 0, c = 0; !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(icon->second.data()),
                                                                 static_cast<int>(icon->second.size()), &w, &h, &c))
            faults.push_back(folder + "/pack_icon.png is not a PNG picture");
        // Added even when its manifest has faults, so that a pack with a bad manifest still counts
        // and does not also set off "no pack manifest".
        packs.push_back(std::move(pack));
    }
    if (packs.empty())
        faults.push_back("no pack manifest in the archive");
    else if (!addon && packs.size() != 1)
        faults.push_back("a .mcpack holds one pack, this one " + std::to_string(packs.size()));
    else if (addon && packs.size() < 2)
        faults.push_back("a .mcaddon holds several packs, this one " + std::to_string(packs.size()));

    // Filled completely before dependencies are looked at, because a pack may depend on one that
    // comes later. A pack without a usable uuid is left out; its manifest has been faulted for
    // that.
    std::set<std::string> headers;
    for (const auto& pack : packs)
        if (!pack.uuid.empty() && !headers.insert(pack.uuid).second)
            faults.push_back(pack.folder + ": another pack has the same header uuid");
    // Asked of a .mcaddon alone. A single pack may well depend on something outside its own
    // archive, so there the dependency is not judged.
    if (addon) {
        for (const auto& pack : packs)
            for (const auto& dep : pack.dependencies)
                if (!headers.count(dep))
                    faults.push_back(pack.folder + ": depends on " + dep + ", which no pack of the archive is");
    }
    return faults;
}

// Parses the manifests again on its own terms and passes over whatever it cannot use, because
// check_manifest has already reported it. It takes any string as a uuid, malformed or not, and
// includes manifests in misplaced folders.
std::vector<UuidPlace> uuids_of(const ArchiveContents& zip)
{
    std::vector<UuidPlace> places;
    for (const auto& [name, data] : zip.manifests) {
        // With exceptions off a bad text yields a discarded value, which is not an object and is
        // skipped by the next test.
        const auto m = nlohmann::json::parse(data, nullptr, /*allow_exceptions=*/false);
        if (!m.is_object())
            continue;
        if (m.contains("header") && m["header"].is_object() && m["header"].contains("uuid") &&
            m["header"]["uuid"].is_string())
            places.push_back({name, "header.uuid", m["header"]["uuid"].get<std::string>()});
        if (!m.contains("modules") || !m["modules"].is_array())
            continue;
        // Here the index counts from 0, as a path into the JSON: the first module is
        // "modules[0].uuid".
        for (std::size_t i = 0; i < m["modules"].size(); ++i) {
            const auto& mod = m["modules"][i];
            if (mod.is_object() && mod.contains("uuid") && mod["uuid"].is_string())
                places.push_back({name, "modules[" + std::to_string(i) + "].uuid", mod["uuid"].get<std::string>()});
        }
    }
    return places;
}

// The common path of files and byte strings. It owns the handle, so the archive stays open through
// the reading and is closed on return. An archive that cannot be opened or listed yields one fault
// and no uuids.
PackArchiveCheck check_opened(platform::Result<ZipHandle> opened, bool addon)
{
    if (!opened)
        return {{opened.error()}, {}};
    // An archive that asks for more memory than there is fails its own check.
    try {
        auto contents = read_archive(opened->get());
        if (!contents)
            return {{contents.error()}, {}};
        return {judge_archive(*contents, addon), uuids_of(*contents)};
    } catch (const std::bad_alloc&) {
        return {{kOutOfMemory}, {}};
    }
}

} // namespace

PackArchiveCheck check_pack_archive_file(const std::string& path, bool addon)
{
    return check_opened(open_zip_file(path), addon);
}

std::vector<std::string> check_pack_archive(const std::string& bytes, bool addon)
{
    return check_opened(open_zip_bytes(bytes), addon).faults;
}

// The false only affects the faults, which are dropped here, so the uuids come out the same for
// either kind of archive.
std::vector<UuidPlace> pack_uuids(const std::string& bytes) { return check_opened(open_zip_bytes(bytes), false).uuids; }

// Reports each uuid seen again, always against its first place. If A, B and C share one, the
// result is two lines, B repeats A and C repeats A.
std::vector<std::string> repeated_uuids(const std::vector<ArchiveUuids>& archives)
{
    struct First {
        // Both pointers lead into `archives`, which outlives the map; nothing is copied.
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
            // What remains inside one archive is a uuid shared between different manifests where
            // at least one side is a module. judge_archive compares only headers between packs, so
            // this is the one place that finds it.
            if (same_archive && (earlier->manifest == place.manifest ||
                                 (earlier->field == "header.uuid" && place.field == "header.uuid")))
                continue;
            repeats.push_back(archive.archive + ": " + place.manifest + " " + place.field + " repeats " +
                              earlier_archive->archive + ": " + earlier->manifest + " " + earlier->field);
        }
    }
    return repeats;
}

// Runs through the asset folder, archives, uuids, skins and scenes in turn and adds lines for
// each. A failure in one item does not stop the next, so an unusable asset folder is followed by
// its missing files.
std::vector<CheckLine> check_app(const host::Settings& settings, const platform::TypeRegistry& registry)
{
    std::vector<CheckLine> out;
    const fs::path assets(settings.assets_dir);
    std::error_code ec;
    if (auto usable = scripting::asset_folder_usable(settings.assets_dir); !usable)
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
        // access is asked as well, so a file that exists but may not be read is reported like an
        // absent one instead of failing later inside libzip.
        if (!fs::is_regular_file(assets / item.name, ec) || ::access((assets / item.name).c_str(), R_OK) != 0) {
            out.push_back(line(false, what, "missing from the asset folder"));
            continue;
        }
        // The extension decides which rule applies later: several packs for .mcaddon, one for
        // .mcpack. The comparison is exact, so ".MCPACK" is refused.
        const bool addon = fs::path(item.name).extension() == ".mcaddon";
        if (!addon && fs::path(item.name).extension() != ".mcpack") {
            out.push_back(line(false, what, "is neither a .mcaddon nor a .mcpack"));
            continue;
        }
        auto checked = check_pack_archive_file((assets / item.name).string(), addon);
        out.push_back(checked.faults.empty() ? line(true, what + " is a sound " + (addon ? ".mcaddon" : ".mcpack"))
                                             : line(false, what, join(checked.faults)));
        // Added even when the archive has faults, so its uuids are still compared. One that could
        // not be opened contributes an empty list.
        uuids.push_back({item.name, std::move(checked.uuids)});
    }
    // The game tells packs apart by uuid alone: one shared between two
    // archives makes it refuse the second import or mix the two up.
    if (!uuids.empty()) {
        // Without a single archive read there is no line at all, since "unique" would then say
        // nothing.
        const auto repeats = repeated_uuids(uuids);
        out.push_back(repeats.empty() ? line(true, "every pack and module uuid is unique across the archives")
                                      : line(false, "pack and module uuids", join(repeats)));
    }
    // Skin5 and Skin6 name the same file: check it once, under both keys.
    std::vector<std::pair<std::string, std::string>> skin_keys; // name, keys; in catalogue order
    // A plain search keeps catalogue order, which a map sorted by name would lose. Later keys are
    // appended, giving "Skin5, Skin6".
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
        if (!fs::is_regular_file(assets / name, ec)) {
            out.push_back(line(false, what, "missing from the asset folder"));
            continue;
        }
        // Caught for each skin, so that a shortage on one picture does not lose the lines already
        // gathered or the skins still to come.
        try {
            auto bytes = read_file(assets / name, kPictureLimit);
            if (!bytes) {
                // A file that exists but cannot be read gets the same words as an absent one. This
                // compares against the exact text read_file returns, so the two must change
                // together.
                out.push_back(line(
                    false, what, bytes.error() == "cannot be read" ? "missing from the asset folder" : bytes.error()));
                continue;
            }
            auto skin = check_skin_png(*bytes);
            out.push_back(skin ? line(true, what + " is a 64 x 64 RGBA PNG") : line(false, what, skin.error()));
        } catch (const std::bad_alloc&) {
            out.push_back(line(false, what, kOutOfMemory));
        }
    }
    try {
        // Appends to the same list, so the lines of scenes finished before a shortage are kept.
        check_scenes(settings, registry, out);
    } catch (const std::bad_alloc&) {
        out.push_back(line(false, "scenes", kOutOfMemory));
    }
    return out;
}

// Prints each line, then a summary, and returns 0 when there is no fault and 1 otherwise, ready to
// serve as an exit status.
int run_check(const host::Settings& settings, const platform::TypeRegistry& registry, std::ostream& out)
{
    std::vector<CheckLine> lines;
    // Running out of memory is a check that failed, not a command asked wrong.
    try {
        lines = check_app(settings, registry);
    } catch (const std::bad_alloc&) {
        // Replaces whatever was gathered with one failed line, so the summary reads 1 of 1 and the
        // result is 1.
        lines = {line(false, "check", kOutOfMemory)};
    }
    std::size_t faults = 0;
    // Names of files and entries come from outside: none of their control
    // characters may end a line, or start one that reads "ok".
    for (const auto& l : lines) {
        // Both labels are seven characters wide, which lines up the text after them.
        out << (l.ok ? "ok     " : "FAULT  ") << platform::escape_control(l.what)
            << (l.ok ? "" : ": " + platform::escape_control(l.detail)) << '\n';
        faults += l.ok ? 0 : 1;
    }
    if (faults == 0)
        out << "check passed: " << lines.size() << " checks" << std::endl;
    else
        out << "check failed: " << faults << " of " << lines.size() << " checks" << std::endl;
    return faults == 0 ? 0 : 1;
}

} // namespace cli
