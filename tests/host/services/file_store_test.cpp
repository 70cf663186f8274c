/*
 * Exercises the file store, which writes whole files by way of a temporary and a rename, and the
 * folder gallery, which saves pictures into album folders below one root. Each fixture gives a
 * test its own temporary folder and event record, so a test can check the bytes on disk, the names
 * left behind and the events noted. The store reports a failed write by throwing
 * platform::FileError, while the gallery returns its reason in the result.
 */
#include "host/services/file_store.h"
#include "host/services/folder_gallery.h"

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

namespace {

using test::FileSizeLimit;
using test::read_file;
using test::to_bytes;

class FileStoreTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: m_files is given m_events, so the
    // event record has to come before it.
    test::TempDir m_dir;
    host::HostEvents m_events;
    host::FileStore m_files{m_events};
};

TEST_F(FileStoreTest, JoinPutsOneSeparatorBetweenFolderAndName)
{
    EXPECT_EQ(m_files.join("/data/files", "a b.mcpack"), "/data/files/a b.mcpack");
    EXPECT_EQ(m_files.join("/data/files/", "x"), "/data/files/x");
    EXPECT_EQ(m_files.join("", "x"), "x");
}

TEST_F(FileStoreTest, ExistsOnlyForFilesThatAreThere)
{
    test::write_file(m_dir / "empty", "");
    EXPECT_TRUE(m_files.exists(m_dir / "empty"));
    EXPECT_FALSE(m_files.exists(m_dir / "missing"));
    EXPECT_FALSE(m_files.exists(m_dir.str()));
    EXPECT_FALSE(m_files.exists(""));
}

TEST_F(FileStoreTest, WriteCreatesThenReplacesTheFileAndRecordsIt)
{
    const std::string path = m_dir / "Better Furniture.mcaddon";
    m_files.write_all(path, to_bytes("first version, longer"));
    m_files.write_all(path, to_bytes("second"));
    EXPECT_EQ(read_file(path), "second");
    EXPECT_EQ(m_events.values("file-written"), (std::vector<std::string>{path, path}));
    // Nothing left beside it.
    EXPECT_EQ(test::list_dir(m_dir.str()), std::vector<std::string>{"Better Furniture.mcaddon"});
}

TEST_F(FileStoreTest, BodiesOfAnySizeArriveByteForByte)
{
    // Large bodies go out in several writes: sizes on and around their
    // boundaries, and one of many.
    for (std::size_t size : {std::size_t{1}, std::size_t{256 * 1024 - 1}, std::size_t{256 * 1024},
                             std::size_t{256 * 1024 + 1}, std::size_t{5 * 1024 * 1024 + 3}}) {
        SCOPED_TRACE(size);
        // The pattern makes a lost, repeated or swapped chunk visible. Byte 0 is 0, byte 1 is 131
        // and byte 2 is 262 & 0xff = 6; the i / 4093 term keeps neighbouring chunks apart, so byte
        // 262144, the first after 256 KiB, is 64 and not 0 again.
        std::string body(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            body[i] = static_cast<char>((i * 131 + i / 4093) & 0xff);
        const std::string path = m_dir / "pack.mcpack";
        // The same path serves each size, so from the second round on the write replaces a smaller
        // file.
        m_files.write_all(path, to_bytes(body));
        EXPECT_EQ(read_file(path), body);
    }
    EXPECT_EQ(test::list_dir(m_dir.str()), std::vector<std::string>{"pack.mcpack"});
}

TEST_F(FileStoreTest, AFailedWriteKeepsTheOldCopyByteForByteAndLeavesNoTemporary)
{
    const std::string path = m_dir / "pack.mcpack";
    const std::string old_copy(1000, 'o');
    test::write_file(path, old_copy);
    const std::string big(256 * 1024, 'n');
    try {
        // The body of 256 KiB passes the 64 KiB limit part way. The limit is a local of the try
        // block, so it is already gone when the handler and the checks below run.
        FileSizeLimit limit(64 * 1024);
        m_files.write_all(path, to_bytes(big));
        FAIL() << "the write should have failed";
    } catch (const platform::FileError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_NE(text.find("File too large"), std::string::npos) << text;
    }
    // Holds only because the new bytes go to a temporary and the rename comes last.
    EXPECT_EQ(read_file(path), old_copy);
    EXPECT_EQ(test::list_dir(m_dir.str()), std::vector<std::string>{"pack.mcpack"});
    EXPECT_FALSE(m_events.has("file-written"));
}

TEST_F(FileStoreTest, AWriteIntoAFolderThatIsAFileThrowsNamingPathAndCause)
{
    test::write_file(m_dir / "plain", "x");
    const std::string path = m_dir / "plain/copy.mcpack";
    try {
        m_files.write_all(path, to_bytes("data"));
        FAIL() << "the write should have failed";
    } catch (const platform::FileError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_NE(text.find("Not a directory"), std::string::npos) << text;
    }
    EXPECT_EQ(read_file(m_dir / "plain"), "x");
}

// What a writer that died before its rename leaves, against what only looks
// like it, each beside a later write into the same folder.
TEST_F(FileStoreTest, AWriteSweepsOnlyTemporariesOfWritersThatAreGone)
{
    // A process id that no longer exists: a child already reaped.
    const pid_t child = ::fork();
    // _exit skips the exit handlers and the flushing of buffers copied from the parent, which exit
    // would run a second time in the child.
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    // Until it is waited for, an ended child keeps its process id as a zombie and would still look
    // alive.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    const std::string outside = m_dir / "outside";
    test::write_file(outside, "not a temporary");

    // A writer alive somewhere holds the lock on its temporary, whatever
    // process id its name carries (a reused one, one of another namespace).
    const std::string locked = "pack.mcpack.tmp." + dead + ".4";
    test::write_file(m_dir / locked, "locked");
    // flock belongs to the open file description, so a second open of the same file meets the lock
    // even inside this process. The descriptor must stay open until the write below has done its
    // sweep.
    const int lock = ::open((m_dir / locked).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    // make puts the entry in the folder, and swept says whether the later write has to remove it.
    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
        bool swept;
    };
    auto file = [](const std::string& path) { test::write_file(path, "x"); };
    // Expected to go: a regular file named target, .tmp., process id, dot, number, whose process
    // is gone, that nobody has locked and that has no second hard link. With dead = 4711,
    // pack.mcpack.tmp.4711.0 goes, while notes.tmp.4711 lacks the number. The target need not be
    // the file being written, as the second entry shows.
    const Case cases[] = {
        {"pack.mcpack.tmp." + dead + ".0", file, true},
        {"other picture.png.tmp." + dead + ".12", file, true},
        {locked, [](const std::string&) {}, false},
        {"pack.mcpack.tmp.1.0", file, false}, // process 1 lives
        {"pack.mcpack.tmp." + dead + ".1", [](const std::string& p) { std::filesystem::create_directory(p); }, false},
        {"pack.mcpack.tmp." + dead + ".2", [&](const std::string& p) { std::filesystem::create_symlink(outside, p); },
         false},
        {"pack.mcpack.tmp." + dead + ".3", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, false},
        {"pack.mcpack.tmp." + dead + ".5", [&](const std::string& p) { std::filesystem::create_hard_link(outside, p); },
         false},
        {"notes.tmp." + dead, file, false},
        {"notes.tmp." + dead + ".x", file, false},
        {"notes.tmp.x" + dead + ".0", file, false},
        {".tmp." + dead + ".0", file, false},
        {"notes.tmp." + dead + ".0.bak", file, false},
    };
    for (const auto& c : cases)
        c.make(m_dir / c.name);

    m_files.write_all(m_dir / "pack.mcpack", to_bytes("the new copy"));
    ::close(lock);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // symlink_status looks at the entry itself; following the link would report on the file
        // outside instead.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(m_dir / c.name)), !c.swept);
    }
    EXPECT_EQ(read_file(outside), "not a temporary");
    EXPECT_EQ(read_file(m_dir / "pack.mcpack"), "the new copy");
}

// The temporary folder is itself the gallery root, so whatever a save creates shows up directly in
// its listing.
class FolderGalleryTest : public ::testing::Test {
protected:
    test::TempDir m_dir;
    host::HostEvents m_events;
    host::FolderGallery m_gallery{m_dir.str(), m_events};
};

TEST_F(FolderGalleryTest, SavesIntoTheAlbumCreatingItAndRecordsTheSave)
{
    auto result = m_gallery.save_image(to_bytes("png bytes"), "Skin Album", "ddd (3).png");
    EXPECT_TRUE(result) << result.error();
    EXPECT_EQ(read_file(m_dir / "Skin Album/ddd (3).png"), "png bytes");
    EXPECT_TRUE(m_events.has("gallery-save", "Skin Album/ddd (3).png"));

    // A name that only starts with a dot is a plain file name.
    result = m_gallery.save_image(to_bytes("again"), "Skin Album", ".png");
    EXPECT_TRUE(result) << result.error();
    EXPECT_EQ(read_file(m_dir / "Skin Album/.png"), "again");
}

TEST_F(FolderGalleryTest, RefusesNamesThatWouldLeaveTheAlbum)
{
    // name is a std::string because one case has a NUL inside, where a C string would end early.
    struct Case {
        const char* album;
        std::string name;
        const char* reason_part;
    };
    const Case cases[] = {
        {"Skins", "", "file name is empty"},      {"Skins", "a/b.png", "path separator"},
        {"Skins", "..\\b.png", "path separator"}, {"Skins", ".", "not allowed"},
        {"Skins", "..", "not allowed"},           {"", "a.png", "album is empty"},
        {"..", "a.png", "not allowed"},           {"x/y", "a.png", "path separator"},
        {"Skins", std::string("a\0b", 3), "NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.album) + " | " + c.name);
        // Several cases share the name a.png, so a refusal left from an earlier one would satisfy
        // the check below.
        m_events.clear();
        auto result = m_gallery.save_image(to_bytes("x"), c.album, c.name);
        ASSERT_FALSE(result);
        EXPECT_NE(result.error().find(c.reason_part), std::string::npos) << result.error();
        EXPECT_TRUE(m_events.has("gallery-refused", c.name));
        EXPECT_FALSE(m_events.has("gallery-save"));
    }
    // Nothing was written anywhere, nor beside the gallery.
    EXPECT_TRUE(test::list_dir(m_dir.str()).empty());
    EXPECT_FALSE(std::filesystem::exists(m_dir.path().parent_path() / "a.png"));
}

TEST_F(FolderGalleryTest, AWriteFailureIsReturnedAsTheReason)
{
    test::write_file(m_dir / "Skins", "a file where the album would be");
    auto result = m_gallery.save_image(to_bytes("x"), "Skins", "a.png");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("Skins"), std::string::npos) << result.error();
    EXPECT_TRUE(m_events.has("gallery-refused", "a.png"));
}

TEST_F(FolderGalleryTest, AnAlbumThatIsALinkIsRefusedAndNothingOutsideIsWritten)
{
    const std::string gallery = m_dir / "gallery";
    const std::string outside = m_dir / "outside";
    std::filesystem::create_directories(gallery);
    std::filesystem::create_directories(outside);
    test::write_file(outside + "/ddd (3).png", "a picture outside the gallery");
    // A relative link is resolved from the folder that holds it, so from inside gallery this leads
    // to the sibling outside folder.
    std::filesystem::create_directory_symlink("../outside", gallery + "/Skins Minecraft");
    host::FolderGallery linked(gallery, m_events);

    auto result = linked.save_image(to_bytes("png bytes"), "Skins Minecraft", "ddd (3).png");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "cannot create the album " + gallery + "/Skins Minecraft: it is a link, not a folder of the gallery");
    EXPECT_TRUE(m_events.has("gallery-refused", "ddd (3).png"));
    // The file behind the link has the same name as the picture being saved, so a save that
    // followed the link would overwrite it.
    EXPECT_EQ(read_file(outside + "/ddd (3).png"), "a picture outside the gallery");
    EXPECT_EQ(test::list_dir(outside), std::vector<std::string>{"ddd (3).png"});
}

} // namespace
