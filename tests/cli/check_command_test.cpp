// `addon-app check` on the shipped folders and on copies broken on purpose,
// and the pack and picture rules it applies.
#include "cli/app_runner.h"
#include "cli/check.h"
#include "support/app_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zip.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Keeps the lines that begin with FAULT, in the order printed. The word further along a line does
// not count, and the callers rely on the order when they take the first fault.
std::vector<std::string> fault_lines(const std::string& out)
{
    std::vector<std::string> faults;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("FAULT", 0) == 0)
            faults.push_back(line);
    return faults;
}

// The output file lies beside the two checked folders, not inside them, so it does not become part
// of what is checked.
test::AppRun check(const test::TempDir& dir)
{
    return test::run_app({"check", "--assets", dir / "assets", "--scenes", dir / "scenes"}, dir / "out.txt");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_space_can_be_limited = false; // the sanitizer reserves terabytes up front
#else
constexpr bool address_space_can_be_limited = true;
#endif

// `addon-app check` on DIR's copies, forked and then executed, with `prepare`
// run in the child first: it runs under the pid the check then has, and
// anything it limits holds for the check.
test::AppRun check_in_child(const test::TempDir& dir, const std::vector<std::string>& extra_env,
                            const std::function<void()>& prepare)
{
    const std::string out = dir / "out.txt";
    // Used in place of run_app because posix_spawn has no step at which a test's own function
    // could run in the child.
    test::AppProcess check({"check", "--assets", dir / "assets", "--scenes", dir / "scenes"}, out, std::nullopt,
                           extra_env, prepare);
    test::AppRun run;
    // A check still running after a minute is killed and marked as timed out, and whatever it
    // printed by then is still read below.
    if (!check.wait(std::chrono::seconds(60))) {
        run.timed_out = true;
        check.kill_now();
    }
    run.status = check.status();
    run.out = test::read_file(out);
    return run;
}

TEST(CheckCommand, RemovesOnlyTheScratchFolderItMade)
{
    test::TempDir dir;
    test::copy_shipped(dir);
    const std::string tmp = dir / "tmp";
    // A temporary folder of the test's own, so the listing at the end holds nothing but the
    // planted folder and whatever the check leaves.
    fs::create_directory(tmp);
    // Someone else's folder, under the name a check of this pid would take
    // if its scratch folder's name could be foretold.
    auto run = check_in_child(dir, {"TMPDIR=" + tmp}, [&] {
        char path[4096];
        // The name is built in the child, since the parent does not know the pid before the fork.
        // The check keeps that pid through exec.
        std::snprintf(path, sizeof path, "%s/addon-app-check-%d", tmp.c_str(), static_cast<int>(::getpid()));
        ::mkdir(path, 0700);
        // strncat's bound leaves out the terminating zero, so the space left is reduced by one
        // more.
        std::strncat(path, "/keep.txt", sizeof path - std::strlen(path) - 1);
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        [[maybe_unused]] auto written = ::write(fd, "mine", 4);
        ::close(fd);
    });
    EXPECT_EQ(run.status, 0) << run.out;
    // The planted folder is whole, and the check's own is gone.
    const auto left = test::list_dir(tmp);
    // Two folders would mean the check left its own behind, and none would mean it deleted the
    // planted one.
    ASSERT_EQ(left.size(), 1u) << run.out;
    EXPECT_EQ(left.front().rfind("addon-app-check-", 0), 0u) << left.front();
    // The contents show that the planted folder was neither emptied nor written over on the way.
    EXPECT_EQ(test::read_file(tmp + "/" + left.front() + "/keep.txt"), "mine");
}

TEST(CheckCommand, PassesOnTheShippedAssetsAndScenes)
{
    test::TempDir dir;
    // Runs on the source folders themselves, not on a copy. Only the captured output goes to the
    // temporary folder.
    auto run = test::run_app({"check", "--assets", std::string(ADDON_SOURCE_DIR) + "/assets", "--scenes",
                              std::string(ADDON_SOURCE_DIR) + "/scenes"},
                             dir / "out.txt");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(fault_lines(run.out).empty()) << run.out;
    EXPECT_NE(run.out.find("check passed"), std::string::npos) << run.out;
    // A check that looked at nothing would also report no fault, so the output has to name what it
    // examined. Skin5 and Skin6 share one file and are reported together on one line.
    for (const char* named : {"1_Realistic_Torch.mcaddon (FileName1)", "2_Dynamic Lighting RTX.mcaddon (FileName2)",
                              "3_Vildia.mcpack (FileName3)", "furn.mcpack", "skin \".png\" (Skin5, Skin6)",
                              "skin \"ddd (4).png\" (Skin4)", "scene 2 main.json loads", "scene 30 "})
        EXPECT_NE(run.out.find(named), std::string::npos) << named << "\n" << run.out;
}

// One way to damage a fresh copy of the shipped folders. `what` only labels a failing case, and
// `apply` gets the copy's root, with assets/ and scenes/ below it.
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
             // A zip keeps its central directory at the end, so cutting off the second half
             // removes the index needed to open it.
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
             // The scene is parsed, changed and written back, so it remains valid JSON and the
             // fault has to come from the check of the fields, not from the parser.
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
        {"a skin file larger than any picture",
         [](const test::TempDir& d) { fs::resize_file(d / "assets/ddd (1).png", 17 * 1024 * 1024); },
         {"skin \"ddd (1).png\" (Skin1)", "is larger than the 16 MiB it may be"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case, so the damage does not add up from one to the next.
        test::TempDir dir;
        test::copy_shipped(dir);
        c.apply(dir);
        auto run = check(dir);
        // Status 1 means the check ran to its end and reported faults. A crash or a kill gives -1
        // from run_app and fails here.
        EXPECT_EQ(run.status, 1) << run.out;
        auto faults = fault_lines(run.out);
        // One kind of damage may cause further faults, so the count is left open, but the first
        // line has to carry every expected text.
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
    // An archive that cannot be opened gives an empty map, which folder_ending then reports as a
    // missing folder.
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        // Reading the entry name as a path splits it into file and folder: "X_RP/manifest.json" is
        // stored under "X_RP", and a manifest at the root under an empty key.
        const fs::path name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
        if (name.filename() == "manifest.json")
            out[name.parent_path().string()] = name.string();
    }
    // Closes the archive without writing anything back, which suits a read-only look.
    zip_discard(z);
    return out;
}

// Finds the first folder, in sorted order, with the given ending. The length is compared before
// the subtraction, which would wrap around for a name shorter than the suffix. "Test_RP" with
// "_RP" compares three characters from position 4.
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
    // zip_fread returns 0 at the end and -1 on an error, and both end the loop. An entry that
    // could not be opened leaves the text empty, and the parse below then throws.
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
    // The final 0 tells libzip not to take over the buffer. It is not copied either, so `text` has
    // to live until zip_close has read it.
    zip_source_t* s = zip_source_buffer(z, text.data(), text.size(), 0);
    // The overwrite flag replaces the manifest under its existing name; without it, adding a name
    // that is already there fails.
    ASSERT_GE(zip_file_add(z, (folder + "/manifest.json").c_str(), s, ZIP_FL_OVERWRITE), 0) << zip_strerror(z);
    // libzip writes the archive at this point, so an error in the new data or the file may appear
    // only here.
    ASSERT_EQ(zip_close(z), 0);
}

// Adds (or replaces) one entry of an archive on disk; a link when `link`.
void add_entry(const std::string& archive, const std::string& name, const std::string& data, bool link = false,
               int level = 0)
{
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), 0, &error);
    ASSERT_TRUE(z) << archive;
    zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
    // The index returned here is what the attribute and compression calls below use to address the
    // entry.
    const zip_int64_t index = zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE);
    ASSERT_GE(index, 0) << zip_strerror(z);
    const auto at = static_cast<zip_uint64_t>(index);
    // Unix file modes sit in the upper 16 bits of the external attributes, hence the shift. With
    // the link type set, the entry's data is read as the link's target.
    if (link)
        zip_file_set_external_attributes(z, at, 0, ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    // At level 0 the compression setting is left to libzip. Level 1 is deflate's fastest, enough
    // to shrink long runs of zeros.
    if (level > 0)
        zip_set_file_compression(z, at, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level));
    ASSERT_EQ(zip_close(z), 0);
}

// Zip fields are little-endian and the bytes are copied as they lie, so the result is right on a
// little-endian machine. memcpy also copes with offsets that are not aligned. The caller has to
// keep `at` + 4 within the string.
std::uint32_t le32(const std::string& b, std::size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::uint16_t le16(const std::string& b, std::size_t at)
{
    std::uint16_t v = 0;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// Makes an entry of an archive on disk declare `size` unpacked bytes, in its
// local header and in the central directory alike, whatever it holds.
void declare_size(const std::string& archive, const std::string& name, std::uint32_t size)
{
    std::string b = test::read_file(archive);
    // The signature of the record that ends the central directory. The search runs from the back
    // because that record is the last one in the file.
    const std::size_t end = b.rfind(std::string("PK\x05\x06", 4));
    ASSERT_NE(end, std::string::npos);
    // The end record holds the central directory's offset at byte 16 and its number of entries at
    // byte 10. The walk below starts from the one and is bounded by the other.
    std::size_t at = le32(b, end + 16);
    for (std::uint16_t i = 0, n = le16(b, end + 10); i < n; ++i) {
        // A central header has 46 fixed bytes, followed by the name, the extra field and the
        // comment, whose lengths are read here.
        const std::size_t name_length = le16(b, at + 28), extra = le16(b, at + 30), comment = le16(b, at + 32);
        if (b.compare(at + 46, name_length, name) == 0) {
            // The unpacked size is at byte 24 of the central header. Byte 42 holds the offset of
            // the local header, which has the same field at byte 22. Both are changed so that the
            // two headers agree.
            std::memcpy(&b[at + 24], &size, 4);
            std::memcpy(&b[le32(b, at + 42) + 22], &size, 4);
            test::write_file(archive, b);
            return;
        }
        // Steps to the next central header. A 20-byte name without extra field or comment makes
        // the step 66 bytes.
        at += 46 + name_length + extra + comment;
    }
    ADD_FAILURE() << name << " is not in " << archive;
}

// The one FAULT line that names `what`, or "".
std::string fault_naming(const std::string& out, const std::string& what)
{
    // The first match is returned. When there is none, the empty string makes the caller's search
    // for the reason fail, and the whole output is printed.
    for (const auto& f : fault_lines(out))
        if (f.find(what) != std::string::npos)
            return f;
    return {};
}

TEST(CheckCommand, AnEntryThatWouldUnpackOutsideItsPackFailsNamingIt)
{
    struct Case {
        std::string entry;
        bool link;
        std::string named; // on the archive's FAULT line
    };
    // The rows cover climbing from the start and from inside a folder, an absolute path,
    // backslashes and a link. "Vildia/../../up.txt" goes down one level and up two, so it ends one
    // above the pack although it begins inside it.
    const std::vector<Case> cases = {
        {"../../../../tmp/escaped.txt", false, "../../../../tmp/escaped.txt: a path that climbs out with .."},
        {"Vildia/../../up.txt", false, "Vildia/../../up.txt: a path that climbs out with .."},
        {"/etc/cron.d/evil", false, "/etc/cron.d/evil: an absolute path"},
        {"pack\\..\\..\\win.txt", false, "pack\\..\\..\\win.txt: a backslash in the name"},
        {"Vildia/textures/link", true, "Vildia/textures/link: a symbolic link"},
        // Printed escaped: the name cannot start a line of its own that reads "ok".
        {"../x\nok     3_Vildia.mcpack (FileName3) is a sound .mcpack", false,
         "../x\\nok     3_Vildia.mcpack (FileName3) is a sound .mcpack: a path that climbs out with .."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        test::TempDir dir;
        test::copy_shipped(dir);
        // For the link row the data is the target the link points to; for the others a single byte
        // is enough, as the name alone has to be refused.
        add_entry(dir / "assets/3_Vildia.mcpack", c.entry, c.link ? "../../../etc/passwd" : "x", c.link);
        auto run = check(dir);
        EXPECT_EQ(run.status, 1) << run.out;
        const auto line = fault_naming(run.out, "3_Vildia.mcpack (FileName3)");
        EXPECT_NE(line.find(c.named), std::string::npos) << run.out;
        // If a line break in an entry name were printed raw, the rest of the name would form an
        // output line reading "ok" for this archive. No line may begin that way.
        for (const auto& printed : test::lines_of(run.out))
            EXPECT_NE(printed.rfind("ok     3_Vildia", 0), 0u) << run.out;
    }
}

TEST(CheckCommand, AnArchiveThatUnpacksHugeFailsWithinAMemoryLimit)
{
    // Deflated zeros: 128 MiB unpacked from a few hundred KiB, more than the
    // limit below leaves beside the check itself.
    constexpr std::size_t kZeros = 128u << 20;
    // 160 MiB of address space has to hold the program, its libraries and its heap, so 32 MiB
    // would remain beside the 128 MiB of zeros. A check that unpacked the whole entry would run
    // out.
    constexpr rlim_t kLimit = 160u << 20;
    struct Case {
        const char* what;
        std::string entry;
        std::uint32_t declared;
        std::string named;
    };
    // The first row can be refused on its declared size alone: 0xF0000000 is 4026531840 bytes, or
    // 3840 MiB, against the 1024 MiB allowed. The second declares a harmless 575, so reading has
    // to stop once more than that comes out.
    const std::vector<Case> cases = {
        {"an entry that declares nearly 4 GiB", "Vildia/textures/zeros.bin", 0xF0000000u,
         "Vildia/textures/zeros.bin: declares 4026531840 bytes, more than the 1024 MiB an entry may hold"},
        {"a manifest that holds far more than it declares", "Vildia/manifest.json", 575,
         "Vildia/manifest.json: holds more than the 575 bytes it declares"},
    };
    const std::string zeros(kZeros, '\0');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        test::copy_shipped(dir);
        const std::string archive = dir / "assets/3_Vildia.mcpack";
        add_entry(archive, c.entry, zeros, false, 1);
        // Done on the finished file, because libzip records the true size when it writes the
        // archive.
        declare_size(archive, c.entry, c.declared);
        // Under the sanitizer the same refusals, with no limit to hold them to.
        auto run = check_in_child(dir, {}, [&] {
            // Set in the child before exec, which keeps resource limits, so the check runs under
            // it while the test process stays unlimited.
            const rlimit limit{kLimit, kLimit};
            if (address_space_can_be_limited)
                ::setrlimit(RLIMIT_AS, &limit);
        });
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(fault_naming(run.out, "3_Vildia.mcpack (FileName3)").find(c.named), std::string::npos) << run.out;
        // Exactly one item may fail. Memory trouble that spread from this archive to later items
        // would raise the number.
        EXPECT_NE(run.out.find("check failed: 1 of "), std::string::npos) << run.out;
    }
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
             // Both packs are inside the same .mcaddon, so this is a repeat within one archive;
             // the next two cases repeat across archives.
             const auto rp = folder_ending(at(d, lighting), "_RP"), bp = folder_ending(at(d, lighting), "_BP");
             auto m = read_manifest(at(d, lighting), bp);
             m["modules"][0]["uuid"] = read_manifest(at(d, lighting), rp)["modules"][0]["uuid"];
             write_manifest(at(d, lighting), bp, m);
             // The two places are given as separate texts, so either may be named first on the
             // fault line.
             return {lighting + ": " + bp + "/manifest.json modules[0].uuid",
                     lighting + ": " + rp + "/manifest.json modules[0].uuid"};
         }},
        {"a module with another archive's header uuid",
         [&](const test::TempDir& d) -> std::vector<std::string> {
             const auto rp = folder_ending(at(d, torch), "_RP"), bp = folder_ending(at(d, lighting), "_BP");
             auto m = read_manifest(at(d, lighting), bp);
             m["modules"][0]["uuid"] = read_manifest(at(d, torch), rp)["header"]["uuid"];
             write_manifest(at(d, lighting), bp, m);
             // Here the word "repeats" is part of the text, which fixes the order: the lighting
             // archive is reported as repeating the torch archive, not the other way round.
             return {lighting + ": " + bp + "/manifest.json modules[0].uuid repeats " + torch + ": " + rp +
                     "/manifest.json header.uuid"};
         }},
        {"the furniture sample with another pack's header uuid",
         [&](const test::TempDir& d) -> std::vector<std::string> {
             // furn.mcpack is compared with the other archives as well, and a header uuid is
             // covered like a module's.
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
        // Exactly one fault, so a single repeat is not reported a second time from its other side.
        ASSERT_EQ(faults.size(), 1u) << run.out;
        for (const auto& place : named)
            EXPECT_NE(faults.front().find(place), std::string::npos) << place << "\n" << run.out;
    }
}

// ---- the pack rules, on archives built here

nlohmann::json manifest(const std::string& uuid, const std::string& module_uuid, const std::string& type)
{
    // The smallest manifest the rules accept, for tests to break one key at a time. In nlohmann's
    // brace form a list of name and value pairs becomes an object and {1, 0, 0} an array; the
    // extra pair of braces around the module makes "modules" an array of one object.
    return {{"format_version", 2},
            {"header",
             {{"name", "Test pack"},
              {"description", "A pack for a test"},
              {"uuid", uuid},
              {"version", {1, 0, 0}},
              {"min_engine_version", {1, 20, 0}}}},
            {"modules", {{{"type", type}, {"uuid", module_uuid}, {"version", {1, 0, 0}}}}}};
}

// Four different lower-case version-4 uuids: the third group starts with 4 and the fourth with 8,
// 9, a or b. The manifest check enforces that form, so a replacement has to keep it.
const std::string kRp = "f5a9e98d-ce6f-41b8-bf23-d9cfa0efc8a5";
const std::string kRpModule = "3924e6f7-b31a-4e16-9901-eae2dd94e98b";
const std::string kBp = "1b35deeb-b51a-402c-a101-384ed6d570d8";
const std::string kBpModule = "bc5614af-203b-4317-8b68-89551be60d58";

// Encodes a picture in memory with every channel byte at 200. The writer hands its output to the
// callback, which appends it to `out` through the context pointer. Rows are packed without
// padding, so the stride is `w` * `channels`.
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

// Writes the files into an archive on disk and returns its bytes. The path is reused by later
// calls with the same folder, which is harmless because the result is a copy.
std::string zip_of(const std::map<std::string, std::string>& files, const test::TempDir& dir)
{
    const std::string path = dir / "made.zip";
    std::filesystem::remove(path);
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, data] : files) {
        // The sources point into the caller's map without copying it, so the map must stay
        // unchanged until zip_close has written the archive.
        zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
        zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE);
    }
    zip_close(z);
    return test::read_file(path);
}

// True when at least one fault contains the text. Other faults may be present too, so a use of
// this does not show that the fault is the only one.
bool names(const std::vector<std::string>& faults, const std::string& text)
{
    return std::any_of(faults.begin(), faults.end(),
                       [&](const std::string& f) { return f.find(text) != std::string::npos; });
}

TEST(PackRules, AnAddonNeedsEveryDependencyInsideIt)
{
    test::TempDir dir;
    auto bp = manifest(kBp, kBpModule, "data");
    // The outer braces make an array and the next an object, so this is a list with one
    // dependency, on the resource pack.
    bp["dependencies"] = {{{"uuid", kRp}, {"version", {1, 0, 0}}}};
    std::map<std::string, std::string> files{{"RP/manifest.json", manifest(kRp, kRpModule, "resources").dump()},
                                             {"RP/pack_icon.png", png(16, 16, 4)},
                                             {"BP/manifest.json", bp.dump()},
                                             {"BP/pack_icon.png", png(16, 16, 4)}};
    // The second argument selects the .mcaddon rules when true and the .mcpack rules when false. A
    // sound archive comes first, so the fault found next can be put down to the changed uuid.
    EXPECT_TRUE(cli::check_pack_archive(zip_of(files, dir), true).empty());

    // A well-formed uuid that belongs to neither pack, so it is refused for having no match, not
    // for its form.
    bp["dependencies"][0]["uuid"] = "0d4f6a3e-5b1c-4f2a-9e8d-7c6b5a4f3e2d";
    // The map holds the manifest as text, so changing `bp` has no effect on the archive until it
    // is dumped again.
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
    // A folder without a manifest does not count as a pack, so this archive holds none at all.
    EXPECT_TRUE(names(cli::check_pack_archive(zip_of({{"RP/readme.txt", "x"}}, dir), false), "no pack manifest"));
    // The pack itself is sound and would do as a .mcpack; it is refused because an add-on needs
    // more than one.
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
    // Each change breaks one key of a sound manifest. The two uuid rows differ in what is wrong:
    // the first is in upper case, the second has "11b8" as its third group, which makes it version
    // 1. Modules are counted from 1 in the messages, so modules[0] is reported as "module 1".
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
    // The unchanged manifest passes, so a fault found in the loop stems from that row's change.
    // The header uuid is returned along with the faults.
    const auto sound = cli::check_manifest(manifest(kRp, kRpModule, "resources").dump());
    EXPECT_TRUE(sound.faults.empty());
    EXPECT_EQ(sound.header_uuid, kRp);
    // Text that does not parse comes back as a fault in the list, not as an exception.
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
        // The result converts to true for a sound picture and carries the fault's text otherwise,
        // so an empty string can stand for "no fault" below.
        auto checked = cli::check_skin_png(bytes);
        return checked ? std::string() : checked.error();
    };
    EXPECT_EQ(fault(png(64, 64, 4)), "");
    EXPECT_EQ(fault(png(32, 64, 4)), "is 32 x 64, not 64 x 64");
    EXPECT_EQ(fault(png(64, 64, 3)), "has 3 channels, not RGBA");
    EXPECT_NE(fault("").find("not a PNG picture"), std::string::npos);
    // A sound header over damaged pixel data.
    auto broken = png(64, 64, 4);
    // Takes away the 12-byte end chunk and the last 18 bytes of the pixel chunk. The header still
    // says 64 x 64 RGBA, so the damage is found only by decoding the pixels.
    broken.resize(broken.size() - 30);
    EXPECT_NE(fault(broken), "");
    // A header that claims a gigabyte of pixels is refused as it stands.
    auto huge = png(64, 64, 4);
    // 16000 x 16000 pixels of 4 bytes come to 1,024,000,000 bytes. PNG numbers are big-endian,
    // hence htonl.
    const std::uint32_t side = htonl(16000);
    // After the 8-byte signature and the header chunk's 4-byte length and 4-byte type, the width
    // is at byte 16 and the height at byte 20.
    std::memcpy(&huge[16], &side, 4);
    std::memcpy(&huge[20], &side, 4);
    // The checksum covers the chunk's type and its 13 data bytes, 17 in all from byte 12, and is
    // stored right behind them at byte 29. Left as it was, it would mark the header as damaged,
    // and the refusal might not be about the size.
    const std::uint32_t crc = htonl(stbiw__crc32(reinterpret_cast<unsigned char*>(&huge[12]), 17));
    std::memcpy(&huge[29], &crc, 4);
    EXPECT_EQ(fault(huge), "is 16000 x 16000, not 64 x 64");
}

TEST(PackRules, RunningOutOfMemoryIsTheArchivesFault)
{
    if (!address_space_can_be_limited)
        GTEST_SKIP() << "no address-space limit under the sanitizer";
    // An icon as large as check reads, 16 MiB, of which little is left below.
    test::TempDir dir;
    // Built before the fork, so the memory this takes is already counted when the child measures
    // itself.
    const auto bytes = zip_of({{"RP/manifest.json", manifest(kRp, kRpModule, "resources").dump()},
                               {"RP/pack_icon.png", std::string(16u << 20, '\0')}},
                              dir);
    // The limit applies to a whole process, so it is set in a child and the rest of the suite
    // keeps its memory.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A little more than this process holds now, its free heap handed back.
        ::malloc_trim(0);
        // The first number in statm is the process's total address space in pages, the quantity
        // that RLIMIT_AS restricts.
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t bytes_now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
        // Leaves 2 MiB of room for growth. With 25,600 pages of 4096 bytes in use, which is 100
        // MiB, the limit becomes 102 MiB, and a 16 MiB icon cannot be unpacked.
        const rlimit limit{bytes_now + (2u << 20), bytes_now + (2u << 20)};
        ::setrlimit(RLIMIT_AS, &limit);
        int status = 3;
        try {
            // The list has to hold exactly this one fault, so faults noted before the memory ran
            // out must not appear beside it.
            const auto faults = cli::check_pack_archive(bytes, false);
            status = faults == std::vector<std::string>{"ran out of memory while checking it"} ? 0 : 1;
        } catch (...) {
            // The exception is caught here so that it becomes an exit status and does not unwind
            // into the test runner's code inside the child.
            status = 2;
        }
        ::_exit(status);
    }
    int wstatus = 0;
    ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
    // A child that was aborted or crashed has no exit status to read, so the signal is reported
    // instead.
    ASSERT_TRUE(WIFEXITED(wstatus)) << "signal " << WTERMSIG(wstatus);
    // 1: some other fault; 2: the exception left the check.
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
}

} // namespace
