/*
 * Checks how arguments and environment variables become the program's settings: accepted flags,
 * defaults, the wording of refusals, and the search for the asset and scene folders. Most tests go
 * through one helper that supplies fixed folders and a home, calls the parser and flattens its
 * value-or-error result into a plain struct, so `ok` has to be looked at before the settings mean
 * anything. Flag names, help text and defaults are also checked against each other, which ties the
 * flag table to a freshly made settings object. Tests that need real folders build them in a
 * temporary one, so nothing is shared between tests.
 */
#include "command_line/command_line.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using command_line::Environment;
using host::Settings;
using platform::SystemLanguage;

// Flat result of one parse. When `ok` is false, `error` is filled and the other members keep their
// defaults, so reading `settings` then shows nothing about the arguments.
struct Parsed {
    bool ok = false;
    Settings settings;
    std::vector<std::string> positional;
    // Which flags the line named.
    command_line::CommandLine line;
    std::string error;
};

// Both parameters are taken by value: the argument strings must be writable and outlive the parser
// call, and the environment gets a home folder filled in. No program name is expected in front; a
// word that is no flag ends up in `positional`.
Parsed parse(std::vector<std::string> args, Environment env = {})
{
    // Holds pointers into `args`, so `args` must not change until the parser has returned.
    std::vector<char*> argv;
    argv.reserve(args.size());
    for (auto& a : args)
        argv.push_back(a.data());
    Parsed p;
    // A fixed home keeps the expected default paths independent of who runs the tests. A test that
    // sets its own home keeps it.
    env.home = env.home.empty() ? "/home/u" : env.home;
    auto parsed = command_line::parse_settings(argv, {"/repo/assets", "/repo/scenes"}, env);
    p.ok = parsed.ok();
    if (parsed) {
        // Settings and positional words are copied first, because the move into `line` below
        // leaves the source without usable contents.
        p.settings = parsed->settings;
        p.positional = parsed->positional;
        p.line = std::move(*parsed);
    } else {
        p.error = parsed.error();
    }
    return p;
}

// The two forms are `--flag value` and `--flag=value`, mixed in one line with a positional word at
// each end. This shows that the separate form takes exactly one word and that flags may follow the
// verb.
TEST(Settings, EveryFlagOfTheCommandIsTakenInBothForms)
{
    auto p = parse({"play",
                    "--assets",
                    "/a",
                    "--scenes=/s",
                    "--data",
                    "/d",
                    "--gallery=/g",
                    "--language",
                    "ru",
                    "--platform=windows-editor",
                    "--package",
                    "com.example.app",
                    "--ads=instant,fill=no",
                    "--ad-key",
                    "0123abcde",
                    "--download-url=https://h/x.gif",
                    "--store-page=https://shop.example/{package}/page",
                    "--opener",
                    "record",
                    "--dt=1/30",
                    "--scene",
                    "2",
                    "--trace=/t.jsonl",
                    "script.play"});
    ASSERT_TRUE(p.ok) << p.error;
    const Settings& s = p.settings;
    EXPECT_EQ(p.positional, (std::vector<std::string>{"play", "script.play"}));
    EXPECT_EQ(s.assets_dir, "/a");
    EXPECT_EQ(s.scenes_dir, "/s");
    EXPECT_EQ(s.data_dir, "/d");
    EXPECT_EQ(s.gallery_dir, "/g");
    EXPECT_EQ(s.language, SystemLanguage::russian);
    EXPECT_EQ(s.platform, platform::PlatformKind::windows_editor);
    EXPECT_EQ(s.package_id, "com.example.app");
    // The profile keeps the text it was given, which is what the help and the read-back test
    // print.
    EXPECT_EQ(s.ads_profile.text(), "instant,fill=no");
    EXPECT_EQ(s.ad_key, "0123abcde");
    EXPECT_EQ(s.download_url, "https://h/x.gif");
    // The `{package}` placeholder is stored as written, not filled in while parsing.
    EXPECT_EQ(s.store_page, "https://shop.example/{package}/page");
    EXPECT_EQ(s.opener, host::OpenerMode::record);
    EXPECT_TRUE(p.line.given(command_line::Flag::opener));
    // The step stays a fraction, since 1/30 has no exact decimal or binary form.
    EXPECT_EQ(s.dt.numerator, 1);
    EXPECT_EQ(s.dt.denominator, 30);
    EXPECT_EQ(s.first_scene, 2);
    EXPECT_EQ(s.trace_file, "/t.jsonl");
    // Every flag above is known as given, and only those.
    for (std::size_t i = 0; i < command_line::flag_count; ++i) {
        // The cast relies on the flags being numbered from 0 without gaps up to `flag_count`.
        const auto flag = static_cast<command_line::Flag>(i);
        // The five flags left out of the line above. A newly added flag has to be put either in
        // that line or in this list, or the loop fails for it.
        const bool named = flag != command_line::Flag::help && flag != command_line::Flag::version &&
                           flag != command_line::Flag::max_download && flag != command_line::Flag::fetch_stall &&
                           flag != command_line::Flag::fetch_timeout;
        EXPECT_EQ(p.line.given(flag), named) << "flag " << i;
    }
}

TEST(Settings, DefaultsComeFromTheFoundFoldersAndTheEnvironment)
{
    Environment env;
    // The part before the underscore decides: "pt_BR.UTF-8" gives Portuguese, whatever the country
    // and encoding.
    env.lang = "pt_BR.UTF-8";
    env.xdg_data_home = "/xdg/data";
    env.xdg_pictures_dir = "/xdg/pics";
    auto p = parse({}, env);
    ASSERT_TRUE(p.ok) << p.error;
    const Settings& s = p.settings;
    EXPECT_EQ(s.assets_dir, "/repo/assets");
    EXPECT_EQ(s.scenes_dir, "/repo/scenes");
    // Built from three parts: the XDG data home, the package identifier and "files".
    EXPECT_EQ(s.data_dir, "/xdg/data/org.tarnowick.addoncatalogue/files");
    EXPECT_EQ(s.gallery_dir, "/xdg/pics");
    EXPECT_EQ(s.language, SystemLanguage::portuguese);
    EXPECT_EQ(s.platform, platform::PlatformKind::android);
    EXPECT_EQ(s.ads_profile.text(), "default");
    EXPECT_EQ(s.ad_key, "7f3ce9a41");
    // Only the scheme is checked, so the default address can change without touching this test.
    EXPECT_EQ(s.download_url.rfind("https://", 0), 0u);
    EXPECT_FALSE(p.line.given(command_line::Flag::opener));
    EXPECT_EQ(s.first_scene, 0);
    EXPECT_EQ(s.dt.denominator, 60);

    // Without XDG folders: under the home folder, with the package given.
    auto q = parse({"--package", "com.example.app"}, Environment{});
    // With no XDG variables set, the data home falls back to .local/share and the pictures to
    // Pictures, both under the home that `parse` filled in. The identifier in the path follows
    // `--package`, so the data folder has to be worked out after all flags are read.
    ASSERT_TRUE(q.ok) << q.error;
    EXPECT_EQ(q.settings.data_dir, "/home/u/.local/share/com.example.app/files");
    EXPECT_EQ(q.settings.gallery_dir, "/home/u/Pictures");
}

TEST(Settings, ThePicturesFolderIsReadFromTheUserDirsFile)
{
    // Stands in for the user's configuration folder, so the real user-dirs file of the person
    // running the tests has no say.
    test::TempDir config;
    test::write_file(config / "user-dirs.dirs",
                     "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    Environment env;
    env.xdg_config_home = config.str();
    auto p = parse({}, env);
    ASSERT_TRUE(p.ok) << p.error;
    // `$HOME` is replaced by the home of the given environment, here /home/u, and the quotes
    // around the value are dropped.
    EXPECT_EQ(p.settings.gallery_dir, "/home/u/Bilder");
}

// LC_ALL comes before LC_MESSAGES, which comes before LANG. An empty variable counts as not set
// and passes the choice on.
TEST(Settings, TheSystemLanguageFollowsTheLocaleVariablesInOrder)
{
    struct Case {
        const char *lc_all, *lc_messages, *lang;
        SystemLanguage expected;
    };
    // In the third row all three are set and differ, and LC_ALL wins with Arabic. Encoding and
    // modifier are ignored, so "uk_UA@euro" is read as "uk". The names C and POSIX, a language
    // outside the known set and no locale at all give `unknown` and are no errors.
    const Case cases[] = {
        {"", "", "ru_RU.UTF-8", SystemLanguage::russian},
        {"", "es_ES.UTF-8", "ru_RU.UTF-8", SystemLanguage::spanish},
        {"ar_EG.UTF-8", "es_ES", "ru_RU", SystemLanguage::arabic},
        {"", "", "de", SystemLanguage::german},
        {"", "", "uk_UA@euro", SystemLanguage::ukrainian},
        {"", "", "C.UTF-8", SystemLanguage::unknown},
        {"", "", "POSIX", SystemLanguage::unknown},
        {"", "", "eo_XX", SystemLanguage::unknown},
        {"", "", "", SystemLanguage::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lc_all) + "|" + c.lc_messages + "|" + c.lang);
        Environment env;
        env.lc_all = c.lc_all;
        env.lc_messages = c.lc_messages;
        env.lang = c.lang;
        auto p = parse({}, env);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.settings.language, c.expected);
    }
    // The flag wins over the locale.
    Environment env;
    // The locale says Russian in both checks below, so the expected results can only come from the
    // flag. "unknown" is a value of its own and must not fall back to the locale.
    env.lang = "ru_RU.UTF-8";
    EXPECT_EQ(parse({"--language", "unknown"}, env).settings.language, SystemLanguage::unknown);
    EXPECT_EQ(parse({"--language=en"}, env).settings.language, SystemLanguage::english);
}

TEST(Settings, TheAdsFlagHoldsTheProfileItNames)
{
    const auto p = parse({"addon-app", "--ads", "instant,fill=no,length=3", "tour"});
    ASSERT_TRUE(p.ok) << p.error;
    const auto& profile = p.settings.ads_profile.profile();
    ASSERT_TRUE(profile) << profile.error();
    // The profile counts in microseconds: "instant" leaves no startup delay, and "length=3" below
    // becomes 3 x 1,000,000.
    EXPECT_EQ(profile->startup_delay_us, 0);
    EXPECT_FALSE(profile->fill);
    EXPECT_EQ(profile->ad_length_us, 3'000'000);
    // Written in by hand, a setting that names no profile says why.
    Settings by_hand;
    // Assigning a string bypasses the check that `--ads` makes while parsing, so the error shows
    // up when the profile is asked for.
    by_hand.ads_profile = "loud";
    ASSERT_FALSE(by_hand.ads_profile.profile());
    EXPECT_EQ(by_hand.ads_profile.profile().error().rfind("unknown ads profile", 0), 0u);
}

TEST(Settings, BadFlagsAndValuesAreRefusedWithAClearError)
{
    struct Case {
        std::vector<std::string> args;
        const char* error_part;
    };
    // Several rows sit just past a limit. 2147483648 is one more than the largest 32-bit int.
    // 16777216T is 2^24 x 2^40 = 2^64, one more than a 64-bit count holds. 1/1000000000 of a
    // second is a nanosecond, below the smallest step of 1 us. The message repeats the value as it
    // was typed, so the user can find it in a long line.
    const Case cases[] = {
        {{"--colour", "red"}, "unknown option --colour"},
        {{"-x"}, "unknown option -x"},
        // Only the table's one-letter forms, and only alone.
        {{"-v"}, "unknown option -v"},
        {{"-Vh"}, "unknown option -Vh"},
        {{"--assets"}, "--assets needs a value"},
        {{"--language", "xx"}, "--language xx"},
        {{"--platform", "windows"}, "--platform windows"},
        {{"--ads", "loud"}, "--ads loud"},
        {{"--ads=latency=fast"}, "latency"},
        {{"--opener", "browser"}, "record or system"},
        {{"--dt", "0"}, "--dt 0"},
        {{"--dt=-1/60"}, "--dt -1/60"},
        // A fraction is bounded as a decimal is, in the same words.
        {{"--dt", "10000000000000/1"}, "--dt 10000000000000/1: not a frame step from 1 us to 10 s"},
        {{"--dt=1/1000000000"}, "--dt 1/1000000000: not a frame step from 1 us to 10 s"},
        {{"--dt=11"}, "--dt 11: not a frame step from 1 us to 10 s"},
        {{"--scene", "two"}, "--scene two"},
        {{"--scene=-1"}, "--scene -1"},
        {{"--scene", "2147483648"}, "--scene 2147483648: not a scene index from 0 to 2147483647"},
        {{"--max-download", "16777216T"}, "--max-download 16777216T: not a byte count from 1 to 18446744073709551615"},
        {{"--download-url", "ftp://h/x"}, "http"},
        {{"--store-page", "market://details?id={package}"}, "--store-page market://details?id={package}: not an http"},
        {{"--help=yes"}, "takes no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        auto p = parse(c.args);
        EXPECT_FALSE(p.ok);
        // Part of the message is enough here; tests that care about the full wording compare all
        // of it.
        EXPECT_NE(p.error.find(c.error_part), std::string::npos) << p.error;
    }
}

// The identifier names the data folder below the data home: what is no
// package identifier could name a folder outside it, or the home itself.
TEST(Settings, APackageIsAPackageIdentifierAndNothingElse)
{
    // One part without a dot is enough, and capitals, digits and underscores are fine after the
    // first letter of a part.
    for (const char* id : {"org.tarnowick.addoncatalogue", "com.example.app", "app", "a.b_2.C3"}) {
        SCOPED_TRACE(id);
        auto p = parse({"--package", id});
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.settings.package_id, id);
        EXPECT_EQ(p.settings.data_dir, std::string("/home/u/.local/share/") + id + "/files");
    }
    // Besides path steps and separators this covers empty parts, parts starting with a digit or
    // underscore, a letter outside ASCII and a line break. The empty string is refused too, and
    // does not fall back to the default.
    for (const char* id : {"../../evil", ".", "..", "a..b", "/x", "", "a.", ".a", "1a.b", "a.1b", "a/b", "a b", "a-b",
                           "_a", "a.\xC3\xA9", "a\nb"}) {
        SCOPED_TRACE(id);
        // The joined form ties the value to its flag, so that even an empty identifier arrives as
        // a value.
        auto p = parse({std::string("--package=") + id});
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.error, std::string("--package ") + id +
                               ": not a package identifier: parts of letters, digits and _, each starting with a "
                               "letter, with a dot between two parts, such as org.example.app");
    }
}

// Without the flag, a headless run just records what would be opened, while a window hands it to
// the system. Either choice can be turned round by naming the opener.
TEST(Settings, TheOpenerNamedWinsElseTheKindOfRunDecides)
{
    using host::OpenerMode, host::RunKind;
    struct Case {
        std::vector<std::string> args;
        RunKind run;
        OpenerMode expected;
    };
    const Case cases[] = {
        {{}, RunKind::headless, OpenerMode::record},
        {{}, RunKind::window, OpenerMode::system},
        {{"--opener", "system"}, RunKind::headless, OpenerMode::system},
        {{"--opener=record"}, RunKind::window, OpenerMode::record},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.args.empty() ? std::string("no --opener") : c.args.back()) +
                     (c.run == RunKind::window ? " in the window" : " headless"));
        auto p = parse(c.args);
        ASSERT_TRUE(p.ok) << p.error;
        // The setting alone is not the answer: the kind of run has to be given, because the
        // default depends on it.
        EXPECT_EQ(p.settings.opener_for(c.run), c.expected);
    }
}

TEST(Settings, HelpListsEveryFlagWithTheDefaultANewSettingsHas)
{
    // The expected defaults are taken from a new `Settings` object instead of being typed here, so
    // changing a default there needs no change in this test.
    const std::string usage = command_line::settings_usage();
    const Settings defaults;
    // The pieces include column padding and line breaks, so realigning or rewrapping the help text
    // means updating them. The vector is a temporary, but the range-based loop keeps it alive
    // until the loop ends.
    for (const std::string& shown : std::vector<std::string>{
             "--package ID             the package identifier [" + defaults.package_id + "]",
             "--ad-key KEY             the application key at the ad network [" + defaults.ad_key + "]",
             "[" + defaults.download_url + "]\n", "--ads PROFILE ",
             "--store-page URL         the store page the browser opens and shares for a market://\n",
             "standing for the package identifier\n                           [" + defaults.store_page + "]\n",
             "reload yes/no) [" + defaults.ads_profile.text() + "]\n",
             "--platform NAME          android, windows-editor, linux or ios [android]\n",
             "--dt SECONDS             frame step of virtual time, such as 1/60 or 0.02 [" + defaults.dt.text() + "]\n",
             "--scene N                the first scene [" + std::to_string(defaults.first_scene) + "]\n",
             ("--opener MODE            record or system: how files and URLs are opened\n"
              "                           [system in the window, record in play]\n"),
             "  --trace FILE             write a JSON-lines trace\n  -h, --help               ",
             "\n  -V, --version            "}) {
        EXPECT_NE(usage.find(shown), std::string::npos) << shown << "\nnot in:\n" << usage;
    }
}

// A setting's default is written once, in host::Settings; --help shows it as
// the flag would take it, so naming the shown default changes nothing.
TEST(Settings, EveryShownDefaultReadsBackAsTheDefault)
{
    // Joins the compared settings into one string, so that a single check covers them all and a
    // failure shows both sides. A flag added to `valued` also needs its setting here, or a wrong
    // read-back would go unseen.
    const auto values = [](const Settings& s) {
        return std::string(platform::platform_name(s.platform)) + "|" + s.package_id + "|" + s.ads_profile.text() +
               "|" + s.ad_key + "|" + s.download_url + "|" + s.store_page + "|" + s.dt.text() + "|" +
               std::to_string(s.first_scene) + "|" + std::to_string(s.max_download) + "|" +
               std::to_string(s.fetch_stall.count()) + "|" + std::to_string(s.fetch_timeout.count());
    };
    const auto plain = parse({});
    ASSERT_TRUE(plain.ok) << plain.error;
    using command_line::Flag;
    // Flags whose default is a fixed value. Those for the data folder, the gallery and the
    // language are left out because theirs depend on the environment, and the opener's depends on
    // the kind of run.
    const std::vector<Flag> valued = {Flag::platform,     Flag::package,     Flag::ads,          Flag::ad_key,
                                      Flag::download_url, Flag::store_page,  Flag::dt,           Flag::scene,
                                      Flag::max_download, Flag::fetch_stall, Flag::fetch_timeout};
    for (const auto& flag : command_line::describe_flags()) {
        if (std::find(valued.begin(), valued.end(), flag.flag) == valued.end())
            continue;
        // An empty default would turn the line below into `--name=`, testing the refusal of an
        // empty value instead.
        ASSERT_FALSE(flag.shown_default.empty()) << flag.name;
        // For example, "--max-download=1G" must give the same settings as no flag at all, which it
        // does as long as the default is 1 << 30 bytes.
        const auto named = parse({"--" + std::string(flag.name) + "=" + flag.shown_default});
        ASSERT_TRUE(named.ok) << named.error;
        EXPECT_EQ(values(named.settings), values(plain.settings)) << flag.name;
    }
}

TEST(Settings, HelpVersionAndTheEndOfFlags)
{
    // Everything after `--` is positional, even when it looks like a flag, and the `--` itself is
    // dropped.
    auto p = parse({"--help", "--version", "--", "--not-a-flag"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.settings.help);
    EXPECT_TRUE(p.settings.version);
    EXPECT_EQ(p.positional, std::vector<std::string>{"--not-a-flag"});
    EXPECT_NE(command_line::settings_usage().find("--download-url"), std::string::npos);

    // `-h` is taken although it follows the verb, and a lone `-` is an ordinary word. The first -V
    // sets the version flag; the last one comes after `--` and stays a positional word.
    auto short_forms = parse({"-V", "play", "-", "-h", "--", "-V"});
    ASSERT_TRUE(short_forms.ok) << short_forms.error;
    EXPECT_TRUE(short_forms.settings.help);
    EXPECT_TRUE(short_forms.settings.version);
    EXPECT_TRUE(short_forms.line.given(command_line::Flag::version));
    EXPECT_EQ(short_forms.positional, (std::vector<std::string>{"play", "-", "-V"}));
}

TEST(Settings, DefaultFoldersAreFoundBesideOrAboveTheExecutable)
{
    test::TempDir root;
    std::filesystem::create_directories(root.path() / "repo/assets");
    std::filesystem::create_directories(root.path() / "repo/scenes");
    std::filesystem::create_directories(root.path() / "repo/build/default");
    // Works from the path alone: no executable is created at that place. The search goes up from
    // build/default to the folder that holds both assets and scenes.
    auto dirs = command_line::find_default_dirs(root.path() / "repo/build/default/addon-app");
    EXPECT_EQ(dirs.assets_dir, (root.path() / "repo/assets").string());
    EXPECT_EQ(dirs.scenes_dir, (root.path() / "repo/scenes").string());

    std::filesystem::create_directories(root.path() / "prefix/bin");
    std::filesystem::create_directories(root.path() / "prefix/share/addon-app/assets");
    std::filesystem::create_directories(root.path() / "prefix/share/addon-app/scenes");
    // In an installed layout the folders are not above the program but in share/addon-app beside
    // its bin folder.
    dirs = command_line::find_default_dirs(root.path() / "prefix/bin/addon-app");
    EXPECT_EQ(dirs.assets_dir, (root.path() / "prefix/share/addon-app/assets").string());
    EXPECT_EQ(dirs.scenes_dir, (root.path() / "prefix/share/addon-app/scenes").string());
}

TEST(Settings, TheConfiguredSourceTreeIsTheDefaultFoldersLastResort)
{
    test::TempDir root;
    // "half" gets assets but no scenes, "elsewhere" has neither, and "gone" is deliberately not
    // created.
    for (const char* dir :
         {"installed/bin", "installed/share/addon-app/assets", "installed/share/addon-app/scenes", "tree/assets",
          "tree/scenes", "tree/build/default", "elsewhere/bin", "source/assets", "source/scenes", "half/assets"})
        std::filesystem::create_directories(root.path() / dir);
    struct Case {
        const char* executable;
        const char* configured;
        const char* found; // the folder holding assets/ and scenes/, or "" for none
    };
    // The first two rows have a usable source tree as well, and the folders near the executable
    // still win. In the third nothing is near, so the configured tree is used. "half" shows that a
    // tree counts only with both folders; otherwise both results stay empty.
    const Case cases[] = {
        {"installed/bin/addon-app", "source", "installed/share/addon-app"},
        {"tree/build/default/addon-app", "source", "tree"},
        {"elsewhere/bin/addon-app", "source", "source"},
        {"elsewhere/bin/addon-app", "half", ""},
        {"elsewhere/bin/addon-app", "gone", ""},
        {"elsewhere/bin/addon-app", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.executable) + " configured from '" + c.configured + "'");
        // An empty name has to become an empty path. Joined to the root it would name the root
        // folder itself and no longer mean "nothing configured".
        auto dirs = command_line::find_default_dirs(
            root.path() / c.executable, *c.configured ? root.path() / c.configured : std::filesystem::path());
        if (!*c.found) {
            EXPECT_EQ(dirs.assets_dir, "");
            EXPECT_EQ(dirs.scenes_dir, "");
            continue;
        }
        EXPECT_EQ(dirs.assets_dir, (root.path() / c.found / "assets").string());
        EXPECT_EQ(dirs.scenes_dir, (root.path() / c.found / "scenes").string());
    }
}

TEST(AppSettings, ReportsTheSettingsAndTakesANewLanguage)
{
    Settings s;
    s.assets_dir = "/a";
    s.data_dir = "/d";
    s.gallery_dir = "/g";
    s.language = SystemLanguage::english;
    s.platform = platform::PlatformKind::ios;
    // The package identifier was not set above, so the value checked below is the default of
    // `Settings`.
    host::AppSettings app(s);
    EXPECT_EQ(app.asset_folder(), "/a");
    EXPECT_EQ(app.data_folder(), "/d");
    EXPECT_EQ(app.gallery_folder(), "/g");
    EXPECT_EQ(app.package_id(), "org.tarnowick.addoncatalogue");
    EXPECT_EQ(app.platform_kind(), platform::PlatformKind::ios);
    // The language can change while the app runs; the next question for the system language must
    // give the new one and not the value from the start.
    app.set_language(SystemLanguage::arabic);
    EXPECT_EQ(app.system_language(), SystemLanguage::arabic);
}

// The suffixes K, M, G and T multiply by powers of 1024, in either case as "512m" shows. Zero is
// not a way to say "no limit"; it is refused.
TEST(Settings, TheDownloadLimitIsAByteCountWithAnOptionalBinarySuffix)
{
    EXPECT_EQ(parse({}).settings.max_download, std::uint64_t{1} << 30);
    EXPECT_NE(command_line::settings_usage().find("--max-download BYTES"), std::string::npos);
    EXPECT_NE(command_line::settings_usage().find("[1G]"), std::string::npos) << "the default is listed";

    // The `ull` matters for the larger rows: 2 << 40 does not fit an int. The last row is the
    // largest 64-bit value and must be taken exactly.
    const std::pair<const char*, std::uint64_t> taken[] = {
        {"1", 1},
        {"1048576", 1048576},
        {"64K", 64 * 1024},
        {"512m", 512ull << 20},
        {"1G", 1ull << 30},
        {"2T", 2ull << 40},
        {"18446744073709551615", UINT64_MAX},
    };
    for (const auto& [text, bytes] : taken) {
        SCOPED_TRACE(text);
        auto p = parse({"--max-download", text});
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.settings.max_download, bytes);
    }
    // 16777216T comes to exactly 2^64, which would wrap round to 0, and the last number is one
    // above the maximum. Both overflows must be refused, not cut down. Fractions, two-letter
    // suffixes, a bare suffix and a leading space are no byte counts either.
    for (const char* text :
         {"0", "0G", "", "-1", "1.5G", "1MB", "1X", "G", " 1", "16777216T", "18446744073709551616"}) {
        SCOPED_TRACE(text);
        // Written with `=` so that the empty text, "-1" and " 1" reach the flag as its value.
        auto p = parse({std::string("--max-download=") + text});
        EXPECT_FALSE(p.ok);
        EXPECT_NE(p.error.find("--max-download"), std::string::npos) << p.error;
    }
}

TEST(Settings, TheFetchLimitsAreWholeSecondsFromOneToADay)
{
    EXPECT_EQ(parse({}).settings.fetch_stall, std::chrono::seconds(30));
    EXPECT_EQ(parse({}).settings.fetch_timeout, std::chrono::seconds(600));
    for (const char* flag : {"--fetch-stall", "--fetch-timeout"}) {
        SCOPED_TRACE(flag);
        // Both ends of the range are taken: 1 and 86400, which is 24 x 60 x 60.
        const std::pair<const char*, int> taken[] = {{"1", 1}, {"45", 45}, {"86400", 86400}};
        for (const auto& [text, seconds] : taken) {
            auto p = parse({flag, text});
            ASSERT_TRUE(p.ok) << p.error;
            // Picks the field that belongs to the flag under test, so a parser that swapped the
            // two limits would fail.
            EXPECT_EQ(std::string(flag) == "--fetch-stall" ? p.settings.fetch_stall : p.settings.fetch_timeout,
                      std::chrono::seconds(seconds));
        }
        // 86401 is one past the day. The last number has twenty nines' worth of digits and does
        // not fit 64 bits, yet must get the same message as any other bad value and not a wrapped
        // result.
        for (const char* text : {"0", "-1", "", "1.5", "86401", "30s", " 5", "99999999999999999999"}) {
            SCOPED_TRACE(text);
            auto p = parse({std::string(flag) + "=" + text});
            EXPECT_FALSE(p.ok);
            // The whole message is compared, for example "--fetch-stall 30s: not a whole number of
            // seconds from 1 to 86400", so both flags must share the wording.
            EXPECT_EQ(p.error, std::string(flag) + " " + text + ": not a whole number of seconds from 1 to 86400");
        }
    }
}

} // namespace
