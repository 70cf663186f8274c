// `addon-app check` on the shipped folders and on copies broken on purpose,
// and the pack and picture rules it applies.
#include "cli/app_runner.h"
#include "cli/check.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zip.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> fault_lines(const std::string& out)
{
    std::vector<std::string> faults;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("FAULT", 0) == 0)
            faults.push_back(line);
    return faults;
}

test::AppRun check(const test::TempDir& dir)
{
    return test::run_app({"check", "--assets", dir / "assets", "--scenes", dir / "scenes"}, dir / "out.txt");
}

TEST(CheckCommand, PassesOnTheShippedAssetsAndScenes)
{
    test::TempDir dir;
    auto run = test::run_app({"check", "--assets", std::string(ADDON_SOURCE_DIR) + "/assets", "--scenes",
                              std::string(ADDON_SOURCE_DIR) + "/scenes"},
                             dir / "out.txt");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(fault_lines(run.out).empty()) << run.out;
    EXPECT_NE(run.out.find("check passed"), std::string::npos) << run.out;
    for (const char* named : {"1_Realistic_Torch.mcaddon (FileName1)", "2_Dynamic Lighting RTX.mcaddon (FileName2)",
                              "3_Vildia.mcpack (FileName3)", "furn.mcpack", "skin \".png\" (Skin5, Skin6)",
                              "skin \"ddd (4).png\" (Skin4)", "scene 2 main.json loads", "scene 30 "})
        EXPECT_NE(run.out.find(named), std::string::npos) << named << "\n" << run.out;
}

struct Breakage {
    const char* what;
    std::function<void(const test::TempDir&)> apply;
    std::vector<std::string> named; // each must appear on the one FAULT line
};

TEST(CheckCommand, FailsNamingTheFaultOnABrokenCopy)
{
    const std::vector<Breakage> cases = {
        {"a truncated archive",
         [](const test::TempDir& d) {
             auto path = d / "assets/3_Vildia.mcpack";
             auto bytes = test::read_file(path);
             test::write_file(path, bytes.substr(0, bytes.size() / 2));
         },
         {"3_Vildia.mcpack (FileName3)", "not a readable zip archive"}},
        {"an archive that is no zip at all",
         [](const test::TempDir& d) { test::write_file(d / "assets/2_Dynamic Lighting RTX.mcaddon", "PK? no"); },
         {"2_Dynamic Lighting RTX.mcaddon (FileName2)"}},
        {"a missing skin",
         [](const test::TempDir& d) { fs::remove(d / "assets/ddd (3).png"); },
         {"skin \"ddd (3).png\" (Skin3)", "missing from the asset folder"}},
        {"a skin that is not a PNG",
         [](const test::TempDir& d) { test::write_file(d / "assets/.png", "GIF89a"); },
         {"skin \".png\" (Skin5, Skin6)", "not a PNG picture"}},
        {"a missing catalogue archive",
         [](const test::TempDir& d) { fs::remove(d / "assets/furn.mcpack"); },
         {"furn.mcpack", "missing from the asset folder"}},
        {"a scene naming an unknown field",
         [](const test::TempDir& d) {
             auto path = d / "scenes/main.json";
             auto scene = nlohmann::json::parse(test::read_file(path));
             for (auto& c : scene["components"])
                 if (c["type"] == "Tarnowick::Ads::Controller")
                     c["fields"]["adverts"] = true;
             test::write_file(path, scene.dump(1));
         },
         {"scene 2 main.json", "adverts"}},
        {"a scene drawing a picture the asset folder lacks",
         [](const test::TempDir& d) { fs::remove(d / "assets/ui/star_on.png"); },
         {"scene 2 main.json", "ui/star_on.png"}},
        {"a scene list naming a missing file",
         [](const test::TempDir& d) { fs::remove(d / "scenes/guide_shield.json"); },
         {"scene 20 guide_shield.json"}},
        {"a scene list that is no JSON",
         [](const test::TempDir& d) { test::write_file(d / "scenes/scenes.json", "{\"scenes\": "); },
         {"scene list", "scenes.json is broken: "}},
        {"a scene list naming no scene",
         [](const test::TempDir& d) { test::write_file(d / "scenes/scenes.json", R"({"scenes": {}})"); },
         {"scene list", "lists no scene"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        test::copy_shipped(dir);
        c.apply(dir);
        auto run = check(dir);
        EXPECT_EQ(run.status, 1) << run.out;
        auto faults = fault_lines(run.out);
        ASSERT_GE(faults.size(), 1u) << run.out;
        const auto& first = faults.front();
        for (const auto& named : c.named)
            EXPECT_NE(first.find(named), std::string::npos) << named << "\n" << run.out;
        EXPECT_NE(run.out.find("check failed"), std::string::npos);
    }
}

// ---- uuids across the shipped archives

// The manifest entries of an archive on disk, by pack folder ("..._RP").
std::map<std::string, std::string> manifest_entries(const std::string& archive)
{
    std::map<std::string, std::string> out;
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        const fs::path name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
        if (name.filename() == "manifest.json")
            out[name.parent_path().string()] = name.string();
    }
    zip_discard(z);
    return out;
}

std::string folder_ending(const std::string& archive, const std::string& suffix)
{
    for (const auto& [folder, entry] : manifest_entries(archive))
        if (folder.size() >= suffix.size() && folder.compare(folder.size() - suffix.size(), suffix.size(), suffix) == 0)
            return folder;
    ADD_FAILURE() << archive << " has no pack folder ending in " << suffix;
    return {};
}

// The only pack folder of a .mcpack.
std::string only_folder(const std::string& archive) { return manifest_entries(archive).begin()->first; }

nlohmann::json read_manifest(const std::string& archive, const std::string& folder)
{
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    zip_file_t* f = zip_fopen(z, (folder + "/manifest.json").c_str(), 0);
    std::string text;
    char chunk[4096];
    for (zip_int64_t n; f && (n = zip_fread(f, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    if (f)
        zip_fclose(f);
    zip_discard(z);
    return nlohmann::json::parse(text);
}

void write_manifest(const std::string& archive, const std::string& folder, const nlohmann::json& manifest)
{
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), 0, &error);
    ASSERT_TRUE(z) << archive;
    const std::string text = manifest.dump(2);
    zip_source_t* s = zip_source_buffer(z, text.data(), text.size(), 0);
    ASSERT_GE(zip_file_add(z, (folder + "/manifest.json").c_str(), s, ZIP_FL_OVERWRITE), 0) << zip_strerror(z);
    ASSERT_EQ(zip_close(z), 0);
}

TEST(CheckCommand, NamesBothPlacesOfAUuidRepeatedAcrossTheShippedArchives)
{
    const std::string torch = "1_Realistic_Torch.mcaddon", lighting = "2_Dynamic Lighting RTX.mcaddon",
                      shield = "3_Vildia.mcpack", furniture = "furn.mcpack";
    struct Case {
        const char* what;
        // Copies a uuid over another; answers the places the fault line names.
        std::function<std::vector<std::string>(const test::TempDir&)> apply;
    };
    const auto at = [](const test::TempDir& d, const std::string& archive) { return d / ("assets/" + archive); };
    const std::vector<Case> cases = {
        {"a behaviour pack's module with the resource pack's module uuid",
         [&](const test::TempDir& d) -> std::vector<std::string> {
             const auto rp = folder_ending(at(d, lighting), "_RP"), bp = folder_ending(at(d, lighting), "_BP");
             auto m = read_manifest(at(d, lighting), bp);
             m["modules"][0]["uuid"] = read_manifest(at(d, lighting), rp)["modules"][0]["uuid"];
             write_manifest(at(d, lighting), bp, m);
             return {lighting + ": " + bp + "/manifest.json modules[0].uuid",
                     lighting + ": " + rp + "/manifest.json modules[0].uuid"};
         }},
        {"a module with another archive's header uuid",
         [&](const test::TempDir& d) -> std::vector<std::string> {
             const auto rp = folder_ending(at(d, torch), "_RP"), bp = folder_ending(at(d, lighting), "_BP");
             auto m = read_manifest(at(d, lighting), bp);
             m["modules"][0]["uuid"] = read_manifest(at(d, torch), rp)["header"]["uuid"];
             write_manifest(at(d, lighting), bp, m);
             return {lighting + ": " + bp + "/manifest.json modules[0].uuid repeats " + torch + ": " + rp +
                     "/manifest.json header.uuid"};
         }},
        {"the furniture sample with another pack's header uuid",
         [&](const test::TempDir& d) -> std::vector<std::string> {
             const auto own = only_folder(at(d, furniture)), other = only_folder(at(d, shield));
             auto m = read_manifest(at(d, furniture), own);
             m["header"]["uuid"] = read_manifest(at(d, shield), other)["header"]["uuid"];
             write_manifest(at(d, furniture), own, m);
             return {furniture + ": " + own + "/manifest.json header.uuid repeats " + shield + ": " + other +
                     "/manifest.json header.uuid"};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        test::copy_shipped(dir);
        const auto named = c.apply(dir);
        auto run = check(dir);
        EXPECT_EQ(run.status, 1) << run.out;
        // Each archive on its own is still sound: only the check across them sees it.
        const auto faults = fault_lines(run.out);
        ASSERT_EQ(faults.size(), 1u) << run.out;
        for (const auto& place : named)
            EXPECT_NE(faults.front().find(place), std::string::npos) << place << "\n" << run.out;
    }
}

// ---- the pack rules, on archives built here

nlohmann::json manifest(const std::string& uuid, const std::string& module_uuid, const std::string& type)
{
    return {{"format_version", 2},
            {"header",
             {{"name", "Test pack"},
              {"description", "A pack for a test"},
              {"uuid", uuid},
              {"version", {1, 0, 0}},
              {"min_engine_version", {1, 20, 0}}}},
            {"modules", {{{"type", type}, {"uuid", module_uuid}, {"version", {1, 0, 0}}}}}};
}

const std::string kRp = "f5a9e98d-ce6f-41b8-bf23-d9cfa0efc8a5";
const std::string kRpModule = "3924e6f7-b31a-4e16-9901-eae2dd94e98b";
const std::string kBp = "1b35deeb-b51a-402c-a101-384ed6d570d8";
const std::string kBpModule = "bc5614af-203b-4317-8b68-89551be60d58";

std::string png(int w, int h, int channels)
{
    std::string out;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w * h * channels), 200);
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), static_cast<std::size_t>(size));
        },
        &out, w, h, channels, pixels.data(), w * channels);
    return out;
}

std::string zip_of(const std::map<std::string, std::string>& files, const test::TempDir& dir)
{
    const std::string path = dir / "made.zip";
    std::filesystem::remove(path);
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, data] : files) {
        zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
        zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE);
    }
    zip_close(z);
    return test::read_file(path);
}

bool names(const std::vector<std::string>& faults, const std::string& text)
{
    return std::any_of(faults.begin(), faults.end(),
                       [&](const std::string& f) { return f.find(text) != std::string::npos; });
}

TEST(PackRules, AnAddonNeedsEveryDependencyInsideIt)
{
    test::TempDir dir;
    auto bp = manifest(kBp, kBpModule, "data");
    bp["dependencies"] = {{{"uuid", kRp}, {"version", {1, 0, 0}}}};
    std::map<std::string, std::string> files{{"RP/manifest.json", manifest(kRp, kRpModule, "resources").dump()},
                                             {"RP/pack_icon.png", png(16, 16, 4)},
                                             {"BP/manifest.json", bp.dump()},
                                             {"BP/pack_icon.png", png(16, 16, 4)}};
    EXPECT_TRUE(cli::check_pack_archive(zip_of(files, dir), true).empty());

    bp["dependencies"][0]["uuid"] = "0d4f6a3e-5b1c-4f2a-9e8d-7c6b5a4f3e2d";
    files["BP/manifest.json"] = bp.dump();
    EXPECT_TRUE(names(cli::check_pack_archive(zip_of(files, dir), true), "which no pack of the archive is"));
    // As a .mcpack the same archive holds one pack too many.
    EXPECT_TRUE(names(cli::check_pack_archive(zip_of(files, dir), false), "a .mcpack holds one pack"));
}

TEST(PackRules, APackNeedsItsFolderAndIcon)
{
    test::TempDir dir;
    const auto rp = manifest(kRp, kRpModule, "resources").dump();
    EXPECT_TRUE(names(cli::check_pack_archive(zip_of({{"RP/manifest.json", rp}}, dir), false), "no pack_icon.png"));
    EXPECT_TRUE(
        names(cli::check_pack_archive(zip_of({{"manifest.json", rp}, {"pack_icon.png", png(8, 8, 4)}}, dir), false),
              "belongs in a pack folder"));
    EXPECT_TRUE(names(cli::check_pack_archive(zip_of({{"RP/readme.txt", "x"}}, dir), false), "no pack manifest"));
    EXPECT_TRUE(names(
        cli::check_pack_archive(zip_of({{"RP/manifest.json", rp}, {"RP/pack_icon.png", png(8, 8, 4)}}, dir), true),
        "a .mcaddon holds several packs"));
}

TEST(PackRules, AManifestIsCheckedKeyByKey)
{
    struct Case {
        const char* fault;
        std::function<void(nlohmann::json&)> change;
    };
    const std::vector<Case> cases = {
        {"format_version is not 2", [](nlohmann::json& m) { m["format_version"] = 1; }},
        {"unknown top-level key \"settings\"", [](nlohmann::json& m) { m["settings"] = nlohmann::json::object(); }},
        {"header has no description", [](nlohmann::json& m) { m["header"].erase("description"); }},
        {"header uuid is not a lower-case version-4 uuid",
         [](nlohmann::json& m) { m["header"]["uuid"] = "F5A9E98D-CE6F-41B8-BF23-D9CFA0EFC8A5"; }},
        {"header uuid is not a lower-case version-4 uuid",
         [](nlohmann::json& m) { m["header"]["uuid"] = "f5a9e98d-ce6f-11b8-bf23-d9cfa0efc8a5"; }},
        {"header version is not [major, minor, patch]",
         [](nlohmann::json& m) {
             m["header"]["version"] = {1, 0};
         }},
        {"header min_engine_version", [](nlohmann::json& m) { m["header"].erase("min_engine_version"); }},
        {"no modules", [](nlohmann::json& m) { m["modules"] = nlohmann::json::array(); }},
        {"module 1 has no type", [](nlohmann::json& m) { m["modules"][0].erase("type"); }},
        {"module 1 reuses the header's uuid", [](nlohmann::json& m) { m["modules"][0]["uuid"] = kRp; }},
        {"a dependency names no uuid",
         [](nlohmann::json& m) {
             m["dependencies"] = {{{"version", {1, 0, 0}}}};
         }},
    };
    const auto sound = cli::check_manifest(manifest(kRp, kRpModule, "resources").dump());
    EXPECT_TRUE(sound.faults.empty());
    EXPECT_EQ(sound.header_uuid, kRp);
    EXPECT_TRUE(names(cli::check_manifest("{not json").faults, "not JSON"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        auto m = manifest(kRp, kRpModule, "resources");
        c.change(m);
        EXPECT_TRUE(names(cli::check_manifest(m.dump()).faults, c.fault));
    }
}

TEST(PackRules, ASkinIsA64By64RgbaPng)
{
    // The fault, "" for a sound picture.
    auto fault = [](const std::string& bytes) {
        auto checked = cli::check_skin_png(bytes);
        return checked ? std::string() : checked.error();
    };
    EXPECT_EQ(fault(png(64, 64, 4)), "");
    EXPECT_EQ(fault(png(32, 64, 4)), "is 32 x 64, not 64 x 64");
    EXPECT_EQ(fault(png(64, 64, 3)), "has 3 channels, not RGBA");
    EXPECT_NE(fault("").find("not a PNG picture"), std::string::npos);
    // A sound header over damaged pixel data.
    auto broken = png(64, 64, 4);
    broken.resize(broken.size() - 30);
    EXPECT_NE(fault(broken), "");
}

} // namespace
