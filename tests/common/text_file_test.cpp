#include "common/text_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/day_lock.h"
#include "common/sjis.h"
#include "tests/support/file_error.h"
#include "tests/support/temp_folder.h"

namespace pavu {
namespace {

class TextFileTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  test::TempFolder folder_;
  const std::filesystem::path& dir_ = folder_.path();
};

TEST_F(TextFileTest, SplitsLinesAtCrLf) {
  write_text_file(path("a"), "one\r\ntwo\r\n\r\nlast");
  EXPECT_EQ(read_lines(path("a")), (std::vector<std::string>{"one", "two", "", "last"}));
  write_text_file(path("b"), "");
  EXPECT_TRUE(read_lines(path("b")).empty());
  write_text_file(path("c"), std::string("x\0y\r\n", 5));
  EXPECT_EQ(read_lines(path("c")), (std::vector<std::string>{std::string("x\0y", 3)}));
}

// Only LF ends a line, and only the CR right before it goes with it: a CR alone stays in its line, as
// does every CR but the last before an LF; a last line without LF still counts, without a CR at its end.
TEST(LineViews, OnlyLfEndsALine) {
  struct Case {
    std::string_view text;
    std::vector<std::string_view> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\n", {"a"}},
      {"\r\n\r\n", {"", ""}},
      {"a\rb\r\nc", {"a\rb", "c"}},
      {"a\r\r\n", {"a\r"}},
      {"\r", {""}},
      {"x\r", {"x"}},
      {"\n\n", {"", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(line_views(c.text), c.lines) << testing::PrintToString(std::string(c.text));
}

TEST_F(TextFileTest, ReadsFilesLongerThanOneReadBlock) {
  // Lines of 137 bytes put line ends, CR and LF apart too, across every 64 KB block boundary.
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    expected.push_back(std::string(135, static_cast<char>('a' + i % 26)));
    text += expected.back() + "\r\n";
  }
  write_text_file(path("long"), text);
  EXPECT_EQ(read_lines(path("long")), expected);
}

// A pipe or a device standing at an input's name is refused at once, naming it: a pipe that nothing
// writes to would hold the run up for ever, /dev/zero would never end. Writers refuse them too, and a
// pipe that something reads does not receive the text meant for a file.
TEST_F(TextFileTest, PipesAndDevicesAreRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  for (const std::string& name : {path("pipe"), std::string("/dev/zero")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(test::file_error_of([&] { read_text_file(name); }), (test::ThrownFileError{name, std::string(kNotARegularFile)}));
    EXPECT_EQ(test::file_error_of([&] { read_file_content(name); }), (test::ThrownFileError{name, std::string(kNotARegularFile)}));
  }
  // A reader on the pipe, opened without waiting for a writer: a writer that opened the pipe would then be
  // let in at once, and must refuse it all the same.
  const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  struct Writer {
    const char* what;
    void (*write)(const std::string& path);
  } writers[] = {
      {"write_text_file", [](const std::string& p) { write_text_file(p, "x\r\n"); }},
      {"append_text_file", [](const std::string& p) { append_text_file(p, "x\r\n"); }},
      {"the day lock", [](const std::string& p) { DayLock lock(p); }},
  };
  for (const Writer& writer : writers)
    for (const std::string& name : {path("pipe"), std::string("/dev/null")}) {
      SCOPED_TRACE(std::string(writer.what) + " " + name);
      EXPECT_EQ(test::file_error_of([&] { writer.write(name); }), (test::ThrownFileError{name, std::string(kNotARegularFile)}));
    }
  ::close(reader);
}

TEST_F(TextFileTest, AppendsAndRecreates) {
  append_text_file(path("r"), "1\r\n");
  append_text_file(path("r"), "2\r\n");
  EXPECT_EQ(read_lines(path("r")).size(), 2u);
  write_text_file(path("r"), "3\r\n");
  EXPECT_EQ(read_lines(path("r")), std::vector<std::string>{"3"});
}

TEST_F(TextFileTest, ReportsTheFileAndTheFailure) {
  try {
    read_lines(path("missing.JRA"));
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), path("missing.JRA"));
    EXPECT_EQ(e.failure(), kFileNotFound);
    EXPECT_NE(std::string(e.what()).find("missing.JRA"), std::string::npos);
  }
  EXPECT_EQ(test::file_error_of([&] { read_file_content(path("missing.JRA")); }),
            (test::ThrownFileError{path("missing.JRA"), std::string(kFileNotFound)}));
  EXPECT_THROW(write_text_file(path("no/such/folder/K.003"), "x"), FileError);

  // A folder where a file belongs gives the system's reason, not the library's own exception.
  std::filesystem::create_directory(dir_ / "H9612155.JRA");
  EXPECT_EQ(test::file_error_of([&] { read_lines(path("H9612155.JRA")); }),
            (test::ThrownFileError{path("H9612155.JRA"), std::string("Is a directory")}));
  EXPECT_EQ(test::file_error_of([&] { write_text_file(path("H9612155.JRA"), "x"); }),
            (test::ThrownFileError{path("H9612155.JRA"), std::string("Is a directory")}));
}

// Every writer refuses a symbolic link at its file's name and changes nothing: the file a link points at
// stays byte for byte as it was, and a dangling link's target is not created. A link among the folders
// above the name is the user's own arrangement and is followed.
TEST_F(TextFileTest, NoWriterWritesThroughALink) {
  const std::string users_text = "the user's own text\r\n";
  struct Writer {
    const char* what;
    void (*write)(const std::string& path);
  } writers[] = {
      {"write_text_file", [](const std::string& p) { write_text_file(p, "x\r\n"); }},
      {"append_text_file", [](const std::string& p) { append_text_file(p, "x\r\n"); }},
      {"OutputTextFile created", [](const std::string& p) { OutputTextFile(p, OutputTextFile::Mode::create).write("x"); }},
      {"OutputTextFile appended", [](const std::string& p) { OutputTextFile(p, OutputTextFile::Mode::append).write("x"); }},
      {"the day lock", [](const std::string& p) { DayLock lock(p); }},
  };
  for (const Writer& writer : writers)
    for (const char* target : {"mine.txt", "not-there.txt"}) {
      SCOPED_TRACE(std::string(writer.what) + " at a link to " + target);
      write_text_file(path("mine.txt"), users_text);
      std::filesystem::remove(dir_ / "K9612155.003");
      std::filesystem::create_symlink(dir_ / target, dir_ / "K9612155.003");
      EXPECT_EQ(test::file_error_of([&] { writer.write(path("K9612155.003")); }),
                (test::ThrownFileError{path("K9612155.003"), std::string(kLinkNotFollowed)}));
      EXPECT_EQ(test::read_file(dir_ / "mine.txt"), users_text);
      EXPECT_FALSE(std::filesystem::exists(dir_ / "not-there.txt"));
      EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "K9612155.003"));
    }
  std::filesystem::create_directory(dir_ / "real");
  std::filesystem::create_directory_symlink(dir_ / "real", dir_ / "folder");
  write_text_file(path("folder/K.003"), "through the folder\r\n");
  EXPECT_EQ(test::read_file(dir_ / "real" / "K.003"), "through the folder\r\n");
}

TEST_F(TextFileTest, ShiftJisNamesBecomeUtf8OnDisk) {
  std::string name = path("") + sjis("予想.txt");
  write_text_file(name, "x");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "予想.txt"));
  EXPECT_EQ(read_lines(name), std::vector<std::string>{"x"});
}

// Names given in the system's own bytes name exactly those bytes, whatever code page 932 can spell; a
// name it spells reads as its Shift-JIS form like any other path.
TEST_F(TextFileTest, SystemNamesKeepTheirBytes) {
  const std::string cases[] = {
      "r\xC3\xA9n\xC3\xA9 keiba/",        // rené keiba
      "\xED\x95\x9C\xEA\xB5\xAD/",       // 한국
      "\xFF\xFE-not-utf8/",               // bytes that are no UTF-8
      "\xEE\x80\x80-carrier/",            // U+E000 itself
      "#$%&'()+,;=@[]^`{}~ !/",
  };
  for (const std::string& folder : cases) {
    SCOPED_TRACE(folder);
    const std::string text = system_path_text(path("") + folder) + "K9612155.003";
    EXPECT_EQ(os_path(text).string(), path("") + folder + "K9612155.003");
    EXPECT_EQ(path_text(text), path("") + folder + "K9612155.003");
    std::filesystem::create_directory(dir_ / folder);
    write_text_file(text, "x");
    EXPECT_TRUE(std::filesystem::exists(dir_ / folder / "K9612155.003"));
    EXPECT_EQ(read_lines(text), std::vector<std::string>{"x"});
  }
  EXPECT_EQ(system_path_text("/\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF/"), sjis("/データ/"));
  EXPECT_EQ(system_path_text("data/"), "data/");
}

}  // namespace
}  // namespace pavu
