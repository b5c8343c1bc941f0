// The text file format: load conversion, load limit, exact saves, failures that
// touch nothing, and saves that keep permissions, links and the old content.
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Error.h"
#include "platform/files/FileIo.h"
#include "platform/files/FileNames.h"
#include "platform/files/KeptCopies.h"
#include "platform/files/NameSeries.h"
#include "platform/files/SaveStrategies.h"
#include "platform/widgets/Memo.h"
#include "textfile/FileAccess.h"
#include "textfile/FileCompare.h"
#include "textfile/TextConvert.h"
#include "textfile/TextFile.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// How posix_fallocate behaves in this executable. The definitions below take
// the place of the C library's for every call a save makes, so that a test can
// play a file system without fallocate, where glibc emulates the reservation.
struct FakeReservation {
  bool active = false;   // false: the C library's own
  bool emulate = false;  // glibc's emulation: per block, read one byte, and write
                         // a zero byte where it reads 0 or is past the end
  int zerosBeforeError = -1;  // emulated zero bytes written before `error`; -1: all
  int error = 0;              // what the reservation returns (at once, unless emulating)
  int calls = 0;
};
FakeReservation gReservation;

// glibc's fallback as it runs on such a file system (with small blocks, so a
// short text spans several), stopping where gReservation says.
int EmulatedReservation(int fd, off_t offset, off_t length) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return EBADF;
  constexpr off_t kBlock = 16;
  int zeros = 0;
  for (offset += (length - 1) % kBlock; length > 0; offset += kBlock, length -= kBlock) {
    if (offset < st.st_size) {
      unsigned char c;
      const ssize_t n = ::pread(fd, &c, 1, offset);
      if (n < 0) return errno;
      if (n == 1 && c != 0) continue;
    }
    if (zeros++ == gReservation.zerosBeforeError) return gReservation.error;
    if (::pwrite(fd, "", 1, offset) != 1) return errno;
  }
  return gReservation.zerosBeforeError < 0 ? 0 : gReservation.error;
}

// posix_fallocate as gReservation sets it, counting the calls it plays.
int Reservation(int fd, off_t offset, off_t length) {
  using Function = int (*)(int, off_t, off_t);
  static const auto real = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, "posix_fallocate"));
  if (!gReservation.active) return real(fd, offset, length);
  ++gReservation.calls;
  return gReservation.emulate ? EmulatedReservation(fd, offset, length) : gReservation.error;
}

}  // namespace

namespace {

// True: open() refuses O_TMPFILE as a file system without it does.
bool gNoUnnamedTemporary = false;
// Every path open() opened, kept while a test watches.
std::optional<std::set<std::string>> gOpenedPaths;

mode_t ModeArgument(int flags, va_list arguments) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

}  // namespace

// open() as gNoUnnamedTemporary plays it; open64 is the same call on 64 bits.
extern "C" int open(const char* path, int flags, ...) {
  using Function = int (*)(const char*, int, ...);
  static const auto real = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, "open"));
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  if (gNoUnnamedTemporary && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int fd = real(path, flags, mode);
  if (fd >= 0 && gOpenedPaths) gOpenedPaths->insert(path);
  return fd;
}
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));

extern "C" int posix_fallocate(int fd, off_t offset, off_t length) {
  return Reservation(fd, offset, length);
}
extern "C" int posix_fallocate64(int fd, off64_t offset, off64_t length) {
  return Reservation(fd, offset, length);
}

namespace {

// The files whose data reached the disk (fsync or fdatasync), and the renames
// that put a file whose data had not in another's place: after a power cut such
// a file may be empty where the old one was whole.
struct SyncWatch {
  bool active = false;
  std::set<std::pair<dev_t, ino_t>> synced;
  int replacements = 0;             // renames over an existing file
  std::vector<std::string> unsynced;  // the names they took
};
SyncWatch gSync;

void NoteSynced(int fd) {
  struct stat st {};
  if (gSync.active && ::fstat(fd, &st) == 0) gSync.synced.insert({st.st_dev, st.st_ino});
}

void NoteRename(const char* from, const char* to) {
  struct stat source {}, target {};
  if (!gSync.active || ::lstat(from, &source) != 0 || ::lstat(to, &target) != 0) return;
  ++gSync.replacements;
  if (!gSync.synced.count({source.st_dev, source.st_ino})) gSync.unsynced.push_back(to);
}

template <class Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  const int result = real(fd);
  if (result == 0) NoteSynced(fd);
  return result;
}
extern "C" int fdatasync(int fd) {
  static const auto real = Real<int (*)(int)>("fdatasync");
  const int result = real(fd);
  if (result == 0) NoteSynced(fd);
  return result;
}
extern "C" int rename(const char* from, const char* to) {
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  NoteRename(from, to);
  return real(from, to);
}
extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  if (fromDir == AT_FDCWD && toDir == AT_FDCWD) NoteRename(from, to);
  return real(fromDir, from, toDir, to);
}

namespace {

const std::string kCannotOpen = "Ne peut ouvrir le fichier ";
const std::string kCannotCreate = "Ne peut créer le fichier ";
const std::string kTooLong = "Le texte est supérieur à 32 K";
// The most a load takes: 32758 bytes, not 32767 nor 32768.
constexpr std::size_t kLoadLimit = 32758;
const std::string kCannotWrite = "Ne peut écrire le fichier ";
const std::string kDiskFull = " : espace disque insuffisant";

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "scrivora-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    for (auto& entry : fs::recursive_directory_iterator(path_, ignored))
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteRaw(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  ::chmod(path.c_str(), mode);
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Every entry under `dir` with its type, mode, owner, inode, link text and
// content: two equal snapshots mean nothing was touched and nothing left behind.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string path = entry.path().string();
    const struct stat st = StatOf(path);
    std::ostringstream d;
    d << std::oct << st.st_mode << std::dec << ' ' << st.st_uid << ':' << st.st_gid << " ino "
      << st.st_ino << " links " << st.st_nlink;
    if (S_ISLNK(st.st_mode)) d << " -> " << fs::read_symlink(entry.path()).string();
    if (S_ISREG(st.st_mode)) d << " [" << ReadRaw(path) << ']';
    entries[path.substr(dir.size())] = d.str();
  }
  return entries;
}

// The message of the EError that `action` throws, or "" when it throws none.
std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::EError& e) {
    return e.what();
  }
  return "";
}

// How a forked child runs a save.
struct ChildSetting {
  rlim_t fileSizeLimit = RLIM_INFINITY;  // RLIMIT_FSIZE; SIGXFSZ ignored so writes get EFBIG
  bool asNobody = false;                 // drop root to uid/gid 65534
  std::vector<gid_t> groups = {};        // nobody's supplementary groups
};

// Runs `action` in a forked child under `setting`; returns its failure message
// ("" when it succeeded). The limits never reach the test process itself.
std::string FailureInChild(const ChildSetting& setting, const std::function<void()>& action) {
  return ReportFromChild([&](std::string& failure) {
    ASSERT_FALSE(setting.asNobody && !BecomeNobody(setting.groups)) << "cannot become nobody";
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{setting.fileSizeLimit, setting.fileSizeLimit};
    if (setting.fileSizeLimit != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &limit);
    failure = FailureOf(action);
  });
}

// Fails the test instead of hanging when a file operation blocks.
class BlockingGuard {
 public:
  BlockingGuard() { ::alarm(10); }
  ~BlockingGuard() { ::alarm(0); }
};

// ---------------------------------------------------------------------------

// The line ends a load lengthens are counted as it lengthens them: the text is
// as long as the bytes before the NUL and one more for each.
TEST(LoadConversion, BreaksBecomeCrLfAndNulEndsTheText) {
  struct Row {
    const char* name;
    std::string file;
    std::string text;
    TLoneLineEnds lone;
  } rows[] = {
      {"empty file", "", "", {0, 0}},
      {"lone LF", "a\nb", "a\r\nb", {1, 0}},
      {"lone CR", "a\rb", "a\r\nb", {0, 1}},
      {"CR CR LF is two breaks", "a\r\r\nb", "a\r\n\r\nb", {0, 1}},
      {"LF CR is two breaks", "a\n\rb", "a\r\n\r\nb", {1, 1}},
      {"CR LF kept", "a\r\nb\r\n", "a\r\nb\r\n", {0, 0}},
      {"breaks at both ends", "\n\rx\r", "\r\n\r\nx\r\n", {1, 2}},
      {"only breaks", "\r\n\n\r\r\n", "\r\n\r\n\r\n\r\n", {1, 1}},
      {"NUL ends the text", "ab\0cd\r\n"s, "ab", {0, 0}},
      {"lone breaks after a NUL", "ab\n\0\n\r"s, "ab\r\n", {1, 0}},
      {"NUL first", "\0abc"s, "", {0, 0}},
      {"NUL between CR and LF", "a\r\0\nb"s, "a\r\n", {0, 1}},
      {"byte 26 kept, also last", "\x1a" "a\r\nfin\x1a", "\x1a" "a\r\nfin\x1a", {0, 0}},
      {"tab and high bytes kept", "\t\x80\x81\xa0\xff", "\t\x80\x81\xa0\xff", {0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string text = ConvertLoadedBytes(row.file);
    EXPECT_EQ(text, row.text);
    const TLoneLineEnds lone = LoneLineEnds(row.file);
    EXPECT_EQ(lone.lf, row.lone.lf);
    EXPECT_EQ(lone.cr, row.lone.cr);
    EXPECT_EQ(static_cast<long long>(text.size()),
              static_cast<long long>(row.file.substr(0, row.file.find('\0')).size()) + lone.Count());
  }
}

// A file and a copy beside it compare byte for byte, past the pieces they are
// read in; what cannot be read as a regular file, or only through a link, is
// no answer, and nothing waits.
TEST(FileCompare, CopyComparesByteForByte) {
  const std::string large(100'000, 'g');  // a piece of 64 KiB and a tail
  struct Row {
    const char* name;
    std::function<void(const TempDir&)> prepare;  // writes "fichier" and "copie"
    TSameBytes expected;
  } rows[] = {
      {"equal", [](const TempDir& d) { WriteRaw(d / "fichier", "texte"); WriteRaw(d / "copie", "texte"); },
       TSameBytes::kSame},
      {"both empty", [](const TempDir& d) { WriteRaw(d / "fichier", ""); WriteRaw(d / "copie", ""); },
       TSameBytes::kSame},
      {"equal past a piece", [&](const TempDir& d) { WriteRaw(d / "fichier", large); WriteRaw(d / "copie", large); },
       TSameBytes::kSame},
      {"alike but for the last byte of the tail",
       [&](const TempDir& d) { WriteRaw(d / "fichier", large); WriteRaw(d / "copie", large.substr(1) + "h"); },
       TSameBytes::kDifferent},
      {"one byte longer", [](const TempDir& d) { WriteRaw(d / "fichier", "texte"); WriteRaw(d / "copie", "textes"); },
       TSameBytes::kDifferent},
      {"file missing", [](const TempDir& d) { WriteRaw(d / "copie", "texte"); }, TSameBytes::kCannotTell},
      {"copy a link to the file",
       [](const TempDir& d) {
         WriteRaw(d / "fichier", "texte");
         fs::create_symlink(d / "fichier", d / "copie");
       },
       TSameBytes::kCannotTell},
      {"copy a FIFO without writer",
       [](const TempDir& d) {
         WriteRaw(d / "fichier", "texte");
         ::mkfifo((d / "copie").c_str(), 0666);
       },
       TSameBytes::kCannotTell},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    row.prepare(dir);
    BlockingGuard guard;
    EXPECT_EQ(CompareWithCopy(dir / "fichier", dir / "copie"), row.expected);
  }
}

TEST(LoadLimit, AcceptsExactly32758Bytes) {
  TempDir dir;
  const std::string largest(kLoadLimit, 'x');
  WriteRaw(dir / "largest.pas", largest);
  EXPECT_EQ(ReadTextFileBytes(dir / "largest.pas"), largest);

  WriteRaw(dir / "over.pas", largest + "y");
  EXPECT_EQ(FailureOf([&] { ReadTextFileBytes(dir / "over.pas"); }), kTooLong);
}

TEST(SaveFormat, FileHoldsExactlyTheTextAndLoadsBackToIt) {
  struct Row {
    const char* name;
    std::string text;
    size_t length;
  } rows[] = {
      {"empty text", "", 0},
      {"two lines", "abc\r\nde", 7},
      {"ended by Enter", "abc\r\nde\r\n", 9},
      {"byte 26 last", "fin\x1a", 4},
      {"tabs and high bytes", "\tbegin\x80\xe9\xff\r\n", 11},
  };
  TempDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir / "out.pas";
    ::unlink(path.c_str());
    WriteTextFileBytes(path, row.text);  // a new file
    EXPECT_EQ(ReadRaw(path), row.text);
    WriteTextFileBytes(path, "old contents, longer than some texts\r\n");
    WriteTextFileBytes(path, row.text);  // replacing a longer file
    EXPECT_EQ(ReadRaw(path).size(), row.length);
    EXPECT_EQ(ConvertLoadedBytes(ReadTextFileBytes(path)), row.text);
  }
}

TEST(SaveFormat, PascalSourceComesBackByteForByte) {
  const std::string source = ReadRaw(TestDataPath("accents.pas"));
  ASSERT_GT(source.size(), 128u);
  TempDir dir;
  const std::string loaded = ConvertLoadedBytes(ReadTextFileBytes(TestDataPath("accents.pas")));
  EXPECT_EQ(loaded, source);
  WriteTextFileBytes(dir / "copie.pas", loaded);
  EXPECT_EQ(ReadRaw(dir / "copie.pas"), source);
}

// Each row prepares a folder and returns the path to work on.
struct FailureRow {
  const char* name;
  std::function<std::string(const TempDir&)> prepare;
  std::string messagePrefix;
};

TEST(FileFailures, SaveThatCannotCreateTouchesNothing) {
  const std::string longName(200, 'n');
  const FailureRow rows[] = {
      {"read-only file in a writable folder",
       [](const TempDir& d) { WriteRaw(d / "lecture.pas", "old\r\n", 0444); return d / "lecture.pas"; },
       kCannotCreate},
      {"file with no permission bits",
       [](const TempDir& d) { WriteRaw(d / "rien.pas", "old\r\n", 0); return d / "rien.pas"; },
       kCannotCreate},
      {"read-only file through a symlink",
       [](const TempDir& d) {
         WriteRaw(d / "cible.pas", "old\r\n", 0444);
         ::symlink("cible.pas", (d / "lien.pas").c_str());
         return d / "lien.pas";
       },
       kCannotCreate},
      {"missing folder, long path kept whole",
       [&](const TempDir& d) { return d / (longName + "/" + longName + "/unit1.pas"); },
       kCannotCreate},
      {"folder as target",
       [](const TempDir& d) { fs::create_directory(d / "dossier.pas"); return d / "dossier.pas"; },
       kCannotCreate},
      {"FIFO as target",
       [](const TempDir& d) { ::mkfifo((d / "tube.pas").c_str(), 0666); return d / "tube.pas"; },
       kCannotCreate},
      {"file used as folder",
       [](const TempDir& d) { WriteRaw(d / "fichier", "old"); return d / "fichier/unit1.pas"; },
       kCannotCreate},
  };
  for (const FailureRow& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string path = row.prepare(dir);
    const auto before = Snapshot(dir.Path());
    BlockingGuard guard;
    EXPECT_EQ(FailureOf([&] { WriteTextFileBytes(path, "new text\r\n"); }), row.messagePrefix + path);
    EXPECT_EQ(Snapshot(dir.Path()), before);
  }
}

// A name holding a NUL (pasted: the rest would be cut off) or another control
// character names no file the program writes or opens: refused, saying why.
TEST(FileFailures, NameWithAControlCharacterIsRefused) {
  TempDir dir;
  for (const char c : {'\0', '\t', '\n', '\x1b', '\x7f'}) {
    SCOPED_TRACE(static_cast<int>(c));
    const std::string path = dir / ("shown" + std::string(1, c) + "hidden.pas");
    EXPECT_EQ(FailureOf([&] { WriteTextFileBytes(path, "text\r\n"); }),
              kCannotCreate + dir / "shown?hidden.pas" + " : caractère nul ou de contrôle dans le nom");
    EXPECT_EQ(FailureOf([&] { ReadTextFileBytes(path); }).substr(0, kCannotOpen.size()), kCannotOpen);
    EXPECT_EQ(Snapshot(dir.Path()).size(), 0u);
  }
}

// A name typed as shown leads to the file that shows so: the one whose name
// is not UTF-8 and reads so in Windows-1252, in the file's folder and in each
// folder above it. A name in UTF-8 wins; a name that several files show as
// leads to none of them and says which name it is.
TEST(FileNames, ShownNamesLeadToTheirFiles) {
  struct Case {
    const char* what;
    std::vector<std::string> made;  // a name ending in '/' is a folder
    std::string typed, found, several;
  };
  const Case cases[] = {
      {"one", {"\xe9t\xe9.pas"}, "été.pas", "\xe9t\xe9.pas", ""},
      {"none", {"ete.pas"}, "été.pas", "été.pas", ""},
      {"one in UTF-8 beside", {"\xe9t\xe9.pas", "été.pas"}, "été.pas", "été.pas", ""},
      {"two alike", {"\xe9t\xe9.pas", "\xc3\xa9t\xe9.pas"}, "été.pas", "été.pas", "été.pas"},
      {"in a folder", {"\xe9t\xe9/", "\xe9t\xe9/x.pas"}, "été/x.pas", "\xe9t\xe9/x.pas", ""},
      {"in two folders alike", {"\xe9t\xe9/", "\xc3\xa9t\xe9/"}, "été/x.pas", "été/x.pas", "été"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const std::string& name : c.made) {
      if (name.ends_with('/')) ASSERT_EQ(::mkdir((dir / name).c_str(), 0755), 0);
      else WriteRaw(dir / name, "x");
    }
    const platform::files::TRealPath real = platform::files::FindRealPath(dir / c.typed);
    EXPECT_EQ(real.path, dir / c.found);
    EXPECT_EQ(real.several, c.several);
  }
}

// A folder's files whose names are not UTF-8 are those Open could read: a
// regular file, or a link to one, never a dangling link or a name with a
// control character (nor a folder or a FIFO, as the open dialog's test shows);
// the names in UTF-8 are Qt's to list.
TEST(FileNames, OtherNamesOfAFolderAreItsRegularFiles) {
  TempDir dir;
  WriteRaw(dir / "\xe9t\xe9.pas", "abc");
  WriteRaw(dir / "utf8-\xc3\xa9.pas", "x");
  WriteRaw(dir / "\xe9\t.pas", "x");
  ASSERT_EQ(::symlink("\xe9t\xe9.pas", (dir / "\xe9" "lien.pas").c_str()), 0);
  ASSERT_EQ(::symlink("nulle-part", (dir / "\xe9" "mort.pas").c_str()), 0);
  std::map<std::string, std::pair<std::string, off_t>> found;
  for (const platform::files::TOtherName& other : platform::files::OtherNamesIn(dir.Path()))
    found[other.name] = {other.shown, other.status.st_size};
  const std::map<std::string, std::pair<std::string, off_t>> expected{
      {"\xe9t\xe9.pas", {"été.pas", 3}}, {"\xe9" "lien.pas", {"élien.pas", 3}}};
  EXPECT_EQ(found, expected);
  EXPECT_TRUE(platform::files::OtherNamesIn(dir / "absent").empty());
}

// A load refuses anything but a regular file before it opens it: opening a
// device may act (a watchdog starts, a tape rewinds), and a FIFO's other end
// would see a reader come.
TEST(FileFailures, LoadOpensOnlyRegularFiles) {
  const FailureRow rows[] = {
      {"missing file", [](const TempDir& d) { return d / "absent.pas"; }, kCannotOpen},
      {"missing folder", [](const TempDir& d) { return d / "absent/unit1.pas"; }, kCannotOpen},
      {"folder",
       [](const TempDir& d) { fs::create_directory(d / "dossier.pas"); return d / "dossier.pas"; },
       kCannotOpen},
      {"FIFO without writer",
       [](const TempDir& d) { ::mkfifo((d / "tube.pas").c_str(), 0666); return d / "tube.pas"; },
       kCannotOpen},
      {"device", [](const TempDir&) { return "/dev/zero"s; }, kCannotOpen},
  };
  for (const FailureRow& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string path = row.prepare(dir);
    BlockingGuard guard;
    gOpenedPaths.emplace();
    EXPECT_EQ(FailureOf([&] { ReadTextFileBytes(path); }), row.messagePrefix + path);
    EXPECT_EQ(gOpenedPaths->count(path), 0u) << "opened";
    gOpenedPaths.reset();
  }
}

TEST(AtomicSave, KeepsPermissionBits) {
  for (mode_t mode : {0600, 0640, 0604, 0755, 02775}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    WriteRaw(dir / "unit1.pas", "old\r\n", mode);
    WriteTextFileBytes(dir / "unit1.pas", "new\r\n");
    EXPECT_EQ(ReadRaw(dir / "unit1.pas"), "new\r\n");
    EXPECT_EQ(StatOf(dir / "unit1.pas").st_mode & 07777, mode);
    EXPECT_EQ(Snapshot(dir.Path()).size(), 1u);  // no temporary file left
  }
}

TEST(AtomicSave, KeepsOwnerWhereAllowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  TempDir dir;
  WriteRaw(dir / "unit1.pas", "old\r\n");
  ASSERT_EQ(::chown((dir / "unit1.pas").c_str(), 1234, 5678), 0);
  WriteTextFileBytes(dir / "unit1.pas", "new\r\n");
  const struct stat st = StatOf(dir / "unit1.pas");
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 5678u);
  EXPECT_EQ(ReadRaw(dir / "unit1.pas"), "new\r\n");
}

TEST(AtomicSave, SymlinkStaysALinkAndItsTargetIsReplaced) {
  struct Row {
    const char* name;
    std::function<void(const TempDir&)> prepare;  // makes "a/lien.pas"
    std::string target;                          // the file that receives the text
  } rows[] = {
      {"absolute link",
       [](const TempDir& d) { ::symlink((d / "b/cible.pas").c_str(), (d / "a/lien.pas").c_str()); },
       "b/cible.pas"},
      {"relative link into another folder",
       [](const TempDir& d) { ::symlink("../b/cible.pas", (d / "a/lien.pas").c_str()); },
       "b/cible.pas"},
      {"chain of links",
       [](const TempDir& d) {
         ::symlink("cible.pas", (d / "b/relais.pas").c_str());
         ::symlink("../b/relais.pas", (d / "a/lien.pas").c_str());
       },
       "b/cible.pas"},
      {"dangling link creates its target",
       [](const TempDir& d) { ::symlink("../b/nouveau.pas", (d / "a/lien.pas").c_str()); },
       "b/nouveau.pas"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "b");
    WriteRaw(dir / "b/cible.pas", "old\r\n", 0640);
    row.prepare(dir);
    const std::string linkText = fs::read_symlink(dir / "a/lien.pas");

    WriteTextFileBytes(dir / "a/lien.pas", "new\r\n");
    EXPECT_TRUE(fs::is_symlink(dir / "a/lien.pas"));
    EXPECT_EQ(fs::read_symlink(dir / "a/lien.pas").string(), linkText);
    EXPECT_EQ(ReadRaw(dir / row.target), "new\r\n");
    EXPECT_EQ(ReadRaw(dir / "a/lien.pas"), "new\r\n");
    if (row.target == "b/cible.pas") {
      EXPECT_EQ(StatOf(dir / "b/cible.pas").st_mode & 07777, 0640u);
    }
  }
}

TEST(AtomicSave, HardLinkedFileStaysJoined) {
  TempDir dir;
  WriteRaw(dir / "unit1.pas", "a much longer old content\r\nthan the new one\r\n");
  ASSERT_EQ(::link((dir / "unit1.pas").c_str(), (dir / "autre.pas").c_str()), 0);
  WriteTextFileBytes(dir / "unit1.pas", "new\r\n");
  EXPECT_EQ(ReadRaw(dir / "autre.pas"), "new\r\n");
  EXPECT_EQ(StatOf(dir / "unit1.pas").st_ino, StatOf(dir / "autre.pas").st_ino);
  EXPECT_EQ(StatOf(dir / "unit1.pas").st_nlink, 2u);
  EXPECT_EQ(Snapshot(dir.Path()).size(), 2u);
}

// A save's text is on the disk when the save returns, and a replacement's
// before it takes the file's name, on every road a save takes: after a power
// cut the file holds the old text or the new one, never an empty file.
TEST(AtomicSave, TheTextIsOnTheDiskWhenTheSaveEnds) {
  enum class Kind { Replaced, ThroughLink, New, InPlace };
  struct Row {
    const char* name;
    bool unnamedTemporary;
    Kind kind;
  } rows[] = {
      {"unnamed temporary file", true, Kind::Replaced},
      {"named temporary file", false, Kind::Replaced},
      {"through a symlink", true, Kind::ThroughLink},
      {"a new file", true, Kind::New},
      {"hard-linked file, rewritten in place", true, Kind::InPlace},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    if (row.kind != Kind::New) WriteRaw(dir / "unit1.pas", "old content\r\n");
    if (row.kind == Kind::ThroughLink) ::symlink("unit1.pas", (dir / "lien.pas").c_str());
    if (row.kind == Kind::InPlace) ::link((dir / "unit1.pas").c_str(), (dir / "autre.pas").c_str());
    gNoUnnamedTemporary = !row.unnamedTemporary;
    gSync = SyncWatch();
    gSync.active = true;
    WriteTextFileBytes(dir / (row.kind == Kind::ThroughLink ? "lien.pas" : "unit1.pas"), "new content\r\n");
    const SyncWatch seen = gSync;
    gSync = SyncWatch();
    gNoUnnamedTemporary = false;
    EXPECT_EQ(ReadRaw(dir / "unit1.pas"), "new content\r\n");
    const struct stat file = StatOf(dir / "unit1.pas");
    EXPECT_EQ(seen.synced.count({file.st_dev, file.st_ino}), 1u) << "the file's data was not synced";
    const bool replaced = row.kind == Kind::Replaced || row.kind == Kind::ThroughLink;
    EXPECT_EQ(seen.replacements, replaced ? 1 : 0);
    EXPECT_EQ(seen.unsynced, std::vector<std::string>{}) << "renamed before its data was synced";
  }
}

// A new file takes the permissions the user's umask leaves, as the files of
// other programs do: a unit the group may read stays readable to the group.
TEST(AtomicSave, NewFileTakesThePermissionsTheUmaskLeaves) {
  for (const mode_t mask : {022, 002, 077}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    const mode_t before = ::umask(mask);
    const std::string failure = FailureOf([&] { WriteTextFileBytes(dir / "neuf.pas", "new\r\n"); });
    ::umask(before);
    EXPECT_EQ(failure, "");
    const mode_t mode = StatOf(dir / "neuf.pas").st_mode & 07777;
    EXPECT_EQ(mode, 0666 & ~mask) << std::oct << "0" << mode << " under the umask 0" << mask;
  }
}

// The names a save puts beside the file fit in the 255 bytes a name may take:
// over a file whose own name is up to that long, it saves all the same,
// replacing the file or rewriting it in place, and leaves nothing beside it.
TEST(AtomicSave, SavesOverFilesWithNamesUpToTheLongest) {
  struct Row {
    const char* name;
    size_t length;  // of the file's name, in bytes
    bool hardLinked;
  } rows[] = {
      {"replaced, 237 bytes", 237, false},
      {"replaced, 238 bytes", 238, false},
      {"replaced, 255 bytes", 255, false},
      {"in place, 241 bytes", 241, true},
      {"in place, 255 bytes", 255, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string path = dir / (std::string(row.length - 4, 'n') + ".pas");
    WriteRaw(path, "old content\r\n");
    if (row.hardLinked) ::link(path.c_str(), (dir / "autre.pas").c_str());
    EXPECT_EQ(FailureOf([&] { WriteTextFileBytes(path, "new\r\n"); }), "");
    EXPECT_EQ(ReadRaw(path), "new\r\n");
    EXPECT_EQ(Snapshot(dir.Path()).size(), row.hardLinked ? 2u : 1u);
  }
}

// Root writes anywhere, so folders that refuse the temporary file or its
// rename, and owners a new file could not keep, are shown by a child that
// gives up root for nobody.
TEST(AtomicSave, FileIsWrittenInPlaceWhereAReplacementIsRefusedOrLosesTheOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become nobody";
  struct Row {
    const char* name;
    mode_t folderMode;
    bool folderOfNobody = false;
  } rows[] = {
      {"folder not writable", 0755},
      {"sticky folder, file of another owner", 01777},
      {"own folder, file of another owner", 0755, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    ::chmod(dir.Path().c_str(), row.folderMode);  // the file stays root's
    if (row.folderOfNobody) {
      ASSERT_EQ(::chown(dir.Path().c_str(), 65534, 65534), 0);
    }
    WriteRaw(dir / "unit1.pas", "old content\r\n", 0666);
    const ino_t inode = StatOf(dir / "unit1.pas").st_ino;
    TempDir state;  // nobody's own folders, where a copy goes when the folder takes none
    ASSERT_EQ(::chown(state.Path().c_str(), 65534, 65534), 0);
    EXPECT_EQ(FailureInChild({.asNobody = true}, [&] {
                ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
                WriteTextFileBytes(dir / "unit1.pas", "new\r\n");
              }),
              "");
    EXPECT_EQ(Snapshot(state.Path()).size(), row.folderMode == 0755 && !row.folderOfNobody ? 1u : 0u)
        << "a copy outlived the save";  // its folder of copies alone, empty
    EXPECT_EQ(ReadRaw(dir / "unit1.pas"), "new\r\n");
    const struct stat st = StatOf(dir / "unit1.pas");
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(Snapshot(dir.Path()).size(), 1u);
  }
}

// A full disk, seen through the file size limit: writing past RLIMIT_FSIZE with
// SIGXFSZ ignored fails with EFBIG exactly where ENOSPC would, for root as for
// anyone, on any file system, without filling a real disk.
TEST(AtomicSave, WriteThatCannotCompleteKeepsTheOldFile) {
  const std::string oldText = "old content\r\n";
  static const std::string newText(5000, 'n');
  struct Row {
    const char* name;
    std::function<std::string(const TempDir&)> prepare;
    std::string text = newText;
  } rows[] = {
      {"regular file",
       [&](const TempDir& d) { WriteRaw(d / "unit1.pas", oldText, 0640); return d / "unit1.pas"; }},
      {"hard-linked file, written in place",
       [&](const TempDir& d) {
         WriteRaw(d / "unit1.pas", oldText);
         ::link((d / "unit1.pas").c_str(), (d / "autre.pas").c_str());
         return d / "unit1.pas";
       }},
      // The new text would fit: the copy of the old content does not, and the
      // file is never rewritten without it.
      {"hard-linked file, no room for the copy of its old content",
       [&](const TempDir& d) {
         WriteRaw(d / "unit1.pas", newText);
         ::link((d / "unit1.pas").c_str(), (d / "autre.pas").c_str());
         return d / "unit1.pas";
       },
       "short\r\n"},
      {"through a symlink",
       [&](const TempDir& d) {
         WriteRaw(d / "cible.pas", oldText);
         ::symlink("cible.pas", (d / "lien.pas").c_str());
         return d / "lien.pas";
       }},
      {"new file leaves nothing", [](const TempDir& d) { return d / "neuf.pas"; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string path = row.prepare(dir);
    const auto before = Snapshot(dir.Path());
    EXPECT_EQ(FailureInChild({.fileSizeLimit = 1000}, [&] { WriteTextFileBytes(path, row.text); }),
              kCannotWrite + path + kDiskFull);
    EXPECT_EQ(Snapshot(dir.Path()), before);
  }
}

// Saves in place where the file system has no fallocate (NFSv3, many FUSE
// ones): a reservation that cannot be made is no failure, and one that fails
// for lack of space, even halfway, leaves the old file as it was. Each save
// runs in a child, so the played file system ends with it.
TEST(InPlaceSave, FileSystemWithoutFallocate) {
  const std::string oldText(40, 'o');   // the emulation reads its first blocks
  const std::string newText(100, 'n');  // and extends the file for the rest
  struct Row {
    const char* name;
    FakeReservation reservation;
    bool saved;  // else fails as a full disk, touching nothing
    mode_t fileMode = 0644;
    bool asNobody = false;
  } rows[] = {
      {"emulated reservation", {.active = true, .emulate = true}, true},
      {"emulation runs out of space halfway",
       {.active = true, .emulate = true, .zerosBeforeError = 3, .error = ENOSPC}, false},
      {"emulation over quota at once",
       {.active = true, .emulate = true, .zerosBeforeError = 0, .error = EDQUOT}, false},
      {"not supported", {.active = true, .error = EOPNOTSUPP}, true},
      {"invalid", {.active = true, .error = EINVAL}, true},
      {"bad descriptor", {.active = true, .error = EBADF}, true},
      {"no such device", {.active = true, .error = ENODEV}, true},
      {"write-only file, emulation cannot read", {.active = true, .emulate = true}, true, 0222,
       true},
  };
  int needRoot = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.asNobody && ::geteuid() != 0) {  // only root can become nobody
      ++needRoot;
      continue;
    }
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    WriteRaw(dir / "unit1.pas", oldText, row.fileMode);
    ASSERT_EQ(::link((dir / "unit1.pas").c_str(), (dir / "autre.pas").c_str()), 0);  // in place
    const auto before = Snapshot(dir.Path());

    const std::string failure = FailureInChild({.asNobody = row.asNobody}, [&] {
      gReservation = row.reservation;
      WriteTextFileBytes(dir / "unit1.pas", newText);
      if (gReservation.calls == 0) throw platform::EError("no reservation made");
    });
    if (row.saved) {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(ReadRaw(dir / "autre.pas"), newText);
      EXPECT_EQ(StatOf(dir / "autre.pas").st_ino, StatOf(dir / "unit1.pas").st_ino);
    } else {
      EXPECT_EQ(failure, kCannotWrite + dir / "unit1.pas" + kDiskFull);
      EXPECT_EQ(Snapshot(dir.Path()), before);
    }
  }
  if (needRoot > 0) GTEST_SKIP() << needRoot << " row(s) need root to become nobody";
}

// Where the file system has no unnamed temporary files, a named one takes
// their place, and no failure leaves it behind. Each save runs in a child,
// so the played file system ends with it.
TEST(AtomicSave, FileSystemWithoutUnnamedTemporaryFiles) {
  const std::string oldText = "old content\r\n";
  const std::string newText(5000, 'n');
  struct Row {
    const char* name;
    bool hardLinked;
    rlim_t fileSizeLimit;
    std::string failure;  // "" when it saves
  } rows[] = {
      {"regular file", false, RLIM_INFINITY, ""},
      {"hard-linked file, its copy", true, RLIM_INFINITY, ""},
      {"regular file, disk full", false, 1000, kDiskFull},
      {"hard-linked file, disk full", true, 1000, kDiskFull},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    WriteRaw(dir / "unit1.pas", oldText, 0640);
    if (row.hardLinked) ::link((dir / "unit1.pas").c_str(), (dir / "autre.pas").c_str());
    const auto before = Snapshot(dir.Path());
    const std::string failure = FailureInChild({.fileSizeLimit = row.fileSizeLimit}, [&] {
      gNoUnnamedTemporary = true;
      WriteTextFileBytes(dir / "unit1.pas", newText);
    });
    if (row.failure.empty()) {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(ReadRaw(dir / "unit1.pas"), newText);
      EXPECT_EQ(StatOf(dir / "unit1.pas").st_mode & 07777, 0640u);
      EXPECT_EQ(Snapshot(dir.Path()).size(), before.size());
    } else {
      EXPECT_EQ(failure, kCannotWrite + dir / "unit1.pas" + row.failure);
      EXPECT_EQ(Snapshot(dir.Path()), before);
    }
  }
}

// Opens `path` and write-locks it as a live save of ours holds the files it
// writes (an open file description lock); -1 when it cannot.
int HoldAsALiveSave(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// A process of another user (nobody) holding shared locks (flock and a read
// lock) on `path` until the test ends: a neighbour's save that never finishes,
// or a neighbour who would hide a copy it may read.
class ForeignLockHolder {
 public:
  explicit ForeignLockHolder(const std::string& path) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      if (!BecomeNobody()) ::_exit(1);
      const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      struct flock readLock {};
      readLock.l_type = F_RDLCK;
      readLock.l_whence = SEEK_SET;
      if (fd < 0 || ::flock(fd, LOCK_SH) != 0 || ::fcntl(fd, F_OFD_SETLK, &readLock) != 0 ||
          ::write(ready[1], "+", 1) != 1)
        ::_exit(2);
      ::pause();
      ::_exit(0);
    }
    ::close(ready[1]);
    char byte;
    holds_ = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~ForeignLockHolder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ForeignLockHolder(const ForeignLockHolder&) = delete;
  ForeignLockHolder& operator=(const ForeignLockHolder&) = delete;
  bool Holds() const { return holds_; }

 private:
  pid_t pid_ = -1;
  bool holds_ = false;
};

// What is found under a name a save uses beside the file (a killed save's
// leftover, a live save's file, something a neighbour put there) never makes
// it wait, and is never removed unless it is a dead leftover of our own: the
// save takes the next name of the series. Each save runs in a child that a
// wait would end.
TEST(KillSafeSave, NamesBesideTheFileNeverStopASave) {
  enum class Lock { None, Ours, Foreign };
  enum class Kind { Regular, Fifo, Symlink };
  const std::string newContent = ".unit1.pas.scrivora-nouveau";
  const std::string copy = "unit1.pas.scrivora-copie";
  struct Row {
    const char* name;
    std::string leftover;
    bool hardLinked;  // written in place: the name in question is the copy's
    uid_t owner = 0;  // 0: the saving user (root or not)
    Lock lock = Lock::None;
    Kind kind = Kind::Regular;
    bool cleared = false;  // removed by the save, the only leftover that may be
  } rows[] = {
      {"a dead leftover of ours", newContent, false, 0, Lock::None, Kind::Regular, true},
      {"held by a live save of ours", newContent, false, 0, Lock::Ours},
      {"another user's, held for ever", newContent, false, 65534, Lock::Foreign},
      {"another user's, dead", newContent, false, 65534},
      {"a FIFO", newContent, false, 0, Lock::None, Kind::Fifo},
      {"a symlink to another file", newContent, false, 0, Lock::None, Kind::Symlink},
      {"a copy of an old content, left by a killed save", copy, true},
      {"a copy held by a live save of ours", copy, true, 0, Lock::Ours},
      {"another user's copy, held for ever", copy, true, 65534, Lock::Foreign},
      {"a dead new content of ours under a random name", ".scrivora-a1B2c3", false, 0, Lock::None,
       Kind::Regular, true},
      {"a random name a live save of ours holds", ".scrivora-a1B2c3", false, 0, Lock::Ours},
      {"another user's random name", ".scrivora-a1B2c3", false, 65534},
  };
  int needRoot = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.owner != 0 && ::geteuid() != 0) {  // only root can act as another user
      ++needRoot;
      continue;
    }
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    WriteRaw(dir / "unit1.pas", "old\r\n");
    WriteRaw(dir / "ailleurs.pas", "ailleurs\r\n");
    if (row.hardLinked) ::link((dir / "unit1.pas").c_str(), (dir / "autre.pas").c_str());
    const std::string leftover = dir / row.leftover;
    switch (row.kind) {
      case Kind::Regular: WriteRaw(leftover, "left there\r\n"); break;
      case Kind::Fifo: ::mkfifo(leftover.c_str(), 0644); break;
      case Kind::Symlink: ::symlink("ailleurs.pas", leftover.c_str()); break;
    }
    if (row.owner != 0) {
      ASSERT_EQ(::lchown(leftover.c_str(), row.owner, row.owner), 0);
    }
    const int ours = row.lock == Lock::Ours ? HoldAsALiveSave(leftover) : -1;
    if (row.lock == Lock::Ours) {
      ASSERT_GE(ours, 0);
    }
    std::optional<ForeignLockHolder> foreign;
    if (row.lock == Lock::Foreign) {
      foreign.emplace(leftover);
      ASSERT_TRUE(foreign->Holds());
    }
    auto before = Snapshot(dir.Path());

    EXPECT_EQ(FailureInChild({}, [&] {
                ::alarm(10);  // a save that waits is ended, and the child's status shows it
                WriteTextFileBytes(dir / "unit1.pas", "new\r\n");
              }),
              "");
    if (ours >= 0) ::close(ours);
    EXPECT_EQ(ReadRaw(dir / "unit1.pas"), "new\r\n");
    auto after = Snapshot(dir.Path());
    if (row.cleared) {
      EXPECT_EQ(after.count("/" + row.leftover), 0u);
    } else {
      EXPECT_EQ(after["/" + row.leftover], before["/" + row.leftover]);
    }
    // Nothing else is left: the save's own names are gone.
    before.erase("/unit1.pas");
    after.erase("/unit1.pas");
    before.erase("/autre.pas");
    after.erase("/autre.pas");
    if (row.cleared) before.erase("/" + row.leftover);
    EXPECT_EQ(after, before);
  }
  if (needRoot > 0) GTEST_SKIP() << needRoot << " row(s) need root to act as another user";
}

// A thousand names taken beside the file, where earlier versions wrote their
// new content (planted by a neighbour) or in the copy series (kept copies of a
// hard-linked file), stop no save: it depends on no fixed name, and touches none.
TEST(KillSafeSave, AThousandNamesTakenStopNoSave) {
  struct Row {
    const char* name;
    std::string series;
    bool hardLinked;
    uid_t owner;
  } rows[] = {
      {"a neighbour's thousand earlier names", ".unit1.pas.scrivora-nouveau", false, 65534},
      {"a thousand kept copies of a hard-linked file", "unit1.pas.scrivora-copie", true, 0},
  };
  int needRoot = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.owner != 0 && ::geteuid() != 0) {
      ++needRoot;
      continue;
    }
    TempDir dir;
    ::chmod(dir.Path().c_str(), 01777);
    WriteRaw(dir / "unit1.pas", "old\r\n");
    if (row.hardLinked) ::link((dir / "unit1.pas").c_str(), (dir / "autre.pas").c_str());
    for (int n = 1; n <= 1000; ++n) {
      const std::string name = dir / (row.series + (n > 1 ? "-" + std::to_string(n) : ""));
      WriteRaw(name, "taken\r\n");
      ASSERT_EQ(::chown(name.c_str(), row.owner, row.owner), 0);
    }
    auto before = Snapshot(dir.Path());
    EXPECT_EQ(FailureOf([&] { WriteTextFileBytes(dir / "unit1.pas", "new\r\n"); }), "");
    EXPECT_EQ(ReadRaw(dir / "unit1.pas"), "new\r\n");
    auto after = Snapshot(dir.Path());
    for (const char* name : {"/unit1.pas", "/autre.pas"}) {
      before.erase(name);
      after.erase(name);
    }
    EXPECT_EQ(after, before);
  }
  if (needRoot > 0) GTEST_SKIP() << needRoot << " row(s) need root to act as another user";
}

// A link planted by another user in a shared folder (sticky, writable by all)
// must not lead our save onto one of our files: the kernel's rule, which the
// save keeps whatever the system sets.
TEST(AtomicSave, FollowsALinkInASharedFolderOnlyWhenItsOwnerMayLeadThere) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  constexpr uid_t kOther = 65534;
  struct Row {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool throughRelay;  // saved through a link of ours that leads to that link
    bool followed;
  } rows[] = {
      {"shared folder, link of ours", 01777, 0, 0, false, true},
      {"shared folder, link of another user", 01777, 0, kOther, false, false},
      {"shared folder, link of the folder's owner", 01777, kOther, kOther, false, true},
      {"shared folder, reached through a link of ours", 01777, 0, kOther, true, false},
      {"writable by all but not sticky", 0777, 0, kOther, false, true},
      {"sticky but not writable by all", 01775, 0, kOther, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    fs::create_directory(dir / "partage");
    ASSERT_EQ(::chown((dir / "partage").c_str(), row.folderOwner, row.folderOwner), 0);
    ::chmod((dir / "partage").c_str(), row.folderMode);
    WriteRaw(dir / "secret.pas", "secret\r\n");
    ::symlink((dir / "secret.pas").c_str(), (dir / "partage/lien.pas").c_str());
    ASSERT_EQ(::lchown((dir / "partage/lien.pas").c_str(), row.linkOwner, row.linkOwner), 0);
    ::symlink("partage/lien.pas", (dir / "relais.pas").c_str());
    const std::string saved = row.throughRelay ? dir / "relais.pas" : dir / "partage/lien.pas";
    const auto before = Snapshot(dir.Path());

    const std::string failure = FailureOf([&] { WriteTextFileBytes(saved, "new\r\n"); });
    if (row.followed) {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(ReadRaw(dir / "secret.pas"), "new\r\n");
    } else {
      EXPECT_EQ(failure, kCannotCreate + saved);
      EXPECT_EQ(Snapshot(dir.Path()), before);
    }
  }
}

// A content written out beside its file before it takes the file's place (a
// PDF listing), during whose writing something else takes the file's name.
class TContentRacedForItsName : public platform::files::TScratchContent {
 public:
  TContentRacedForItsName(platform::files::TScratchFile& scratch, std::function<void()> meanwhile)
      : TScratchContent(scratch), meanwhile_(std::move(meanwhile)) {}
  platform::files::TScratchFile* ScratchIn(const std::string& folder) override {
    meanwhile_();
    return TScratchContent::ScratchIn(folder);
  }

 private:
  std::function<void()> meanwhile_;
};

// What takes the file's name while the new content is flushed beside it (a
// neighbour's FIFO, another program's file; as root, a device would be next)
// is never replaced: only the regular file examined first, or a name still
// free, receives the new content, and nothing of it is left behind.
TEST(AtomicSave, WhatTakesTheNameMeanwhileIsNeverReplaced) {
  enum class Kind { Fifo, Regular };
  struct Row {
    const char* name;
    bool existed;  // a file had the name when the write began
    Kind meanwhile;
  } rows[] = {
      {"a FIFO where no file was", false, Kind::Fifo},
      {"another program's file where no file was", false, Kind::Regular},
      {"the file replaced by a FIFO", true, Kind::Fifo},
      {"the file replaced by another program's file", true, Kind::Regular},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string target = dir / "liste.pdf";
    if (row.existed) WriteRaw(target, "old listing");
    const std::string expected = row.meanwhile == Kind::Fifo ? "FIFO" : "theirs";
    std::string failure;
    {
      platform::files::TScratchFile scratch(dir.Path() + "/", 0644);
      platform::files::WriteAllAt(scratch.Fd(), "new listing", 0);
      TContentRacedForItsName content(scratch, [&] {
        if (row.meanwhile == Kind::Fifo) {
          ::unlink(target.c_str());
          ::mkfifo(target.c_str(), 0666);
        } else {  // as another program saves, through a name of its own
          WriteRaw(dir / "autre", "theirs");
          ::rename((dir / "autre").c_str(), target.c_str());
        }
      });
      BlockingGuard guard;
      failure = FailureOf([&] { platform::files::WriteWholeFile(target, content); });
    }
    EXPECT_EQ(failure, kCannotCreate + target);
    const struct stat now = StatOf(target);
    EXPECT_EQ(S_ISFIFO(now.st_mode) ? "FIFO" : ReadRaw(target), expected);
    EXPECT_EQ(Snapshot(dir.Path()).size(), 1u) << "the new content was left behind";
  }
}

// Only "no such file" means the file is gone: any other failure to examine it
// leaves open that it is there, changed.
TEST(FileLookup, TellsAMissingFileFromOneThatCannotBeExamined) {
  TempDir dir;
  ::chmod(dir.Path().c_str(), 0755);
  WriteRaw(dir / "unit1.pas", "texte\r\n");
  ::symlink("boucle.pas", (dir / "boucle.pas").c_str());
  fs::create_directory(dir / "ferme");
  ::chmod((dir / "ferme").c_str(), 0700);
  WriteRaw(dir / "ferme/unit1.pas", "texte\r\n");
  struct Row {
    const char* name;
    std::string path;
    FileLookup::TResult result;
    bool asNobody = false;
  } rows[] = {
      {"a file", dir / "unit1.pas", FileLookup::kFound},
      {"no such file", dir / "absent.pas", FileLookup::kMissing},
      {"no such folder", dir / "absent/unit1.pas", FileLookup::kMissing},
      {"a loop of links", dir / "boucle.pas", FileLookup::kCannotTell},
      {"a file taken for a folder", dir / "unit1.pas/x.pas", FileLookup::kCannotTell},
      {"a folder closed to us", dir / "ferme/unit1.pas", FileLookup::kCannotTell, true},
  };
  int needRoot = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.asNobody && ::geteuid() != 0) {  // root may look everywhere: a child becomes nobody
      ++needRoot;
      continue;
    }
    // The result travels back from the child as the text of a failure.
    const std::string seen = FailureInChild({.asNobody = row.asNobody}, [&] {
      throw platform::EError(std::to_string(LookUpFile(row.path).result));
    });
    EXPECT_EQ(seen, std::to_string(row.result));
  }
  EXPECT_EQ(LookUpFile(dir / "unit1.pas").identity.size, 7);
  if (needRoot > 0) GTEST_SKIP() << needRoot << " row(s) need root to become nobody";
}

// kill -9 at random points of saves that never stop, for each kind of file a
// save treats differently. After every kill the file, or for an in-place save
// the copy of its old content that the killed save made (beside it, or in the
// user's own folder when the file's folder is not the user's to write), holds
// one of the two texts whole; the only other entries are the random names of
// new contents a killed save may leave. The next save clears those; the copies
// of old contents stay, for the user to let go.
TEST(KillSafeSave, FileOrItsCopyIsWholeAfterAKillAtAnyPoint) {
  const char* requested = std::getenv("SCRIVORA_KILLS");
  const int kills = requested ? std::atoi(requested) : 100;
  std::string textA(kLoadLimit, '\0'), textB(24000, '\0');
  for (size_t i = 0; i < textA.size(); ++i) textA[i] = static_cast<char>('a' + i % 26);
  for (size_t i = 0; i < textB.size(); ++i) textB[i] = static_cast<char>('A' + i % 23);
  TempDir texts;
  ::chmod(texts.Path().c_str(), 0755);
  WriteRaw(texts / "a", textA);
  WriteRaw(texts / "b", textB);
  auto whole = [&](const std::string& bytes) { return bytes == textA || bytes == textB; };
  const std::regex newContent(R"(\.scrivora-[A-Za-z0-9]{6})");
  const std::regex copy(R"(([0-9a-f]+-[0-9a-f]+\.)?unit1\.pas\.scrivora-copie(-[0-9]+)?)");

  struct Row {
    const char* name;
    std::function<void(const TempDir&)> prepare;  // makes "unit1.pas", the file saved
    std::string file;                             // the file that receives the text
    std::set<std::string> entries;                // all the folder holds after a save
    bool asNobody = false;     // saved by another user than the file's, in a folder not theirs
    bool noUnnamed = false;    // on a file system without unnamed temporary files
  } rows[] = {
      {"regular file", [](const TempDir&) {}, "unit1.pas", {"unit1.pas"}},
      {"symlink",
       [](const TempDir& d) {
         ::rename((d / "unit1.pas").c_str(), (d / "cible.pas").c_str());
         ::symlink("cible.pas", (d / "unit1.pas").c_str());
       },
       "cible.pas", {"unit1.pas", "cible.pas"}},
      {"hard link, written in place",
       [](const TempDir& d) { ::link((d / "unit1.pas").c_str(), (d / "autre.pas").c_str()); },
       "unit1.pas", {"unit1.pas", "autre.pas"}},
      {"without unnamed temporary files", [](const TempDir&) {}, "unit1.pas", {"unit1.pas"}, false, true},
      {"folder the user may not write, written in place",
       [](const TempDir& d) { ::chmod((d / "unit1.pas").c_str(), 0666); }, "unit1.pas", {"unit1.pas"}, true},
      {"folder the user may not write, without unnamed temporary files",
       [](const TempDir& d) { ::chmod((d / "unit1.pas").c_str(), 0666); }, "unit1.pas", {"unit1.pas"}, true, true},
  };
  // The same seed replays the same pauses; where they land in the save still
  // depends on the machine's pace.
  TRandomCases random;
  int needRoot = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.asNobody && ::geteuid() != 0) {
      ++needRoot;
      continue;
    }
    TempDir dir, state;  // the folder saved in; the saving user's own folders
    ::chmod(dir.Path().c_str(), 0755);
    if (row.asNobody) {
      ASSERT_EQ(::chown(state.Path().c_str(), 65534, 65534), 0);
    }
    const std::string copies = row.asNobody ? state / "scrivora" : dir.Path();  // where copies are kept
    WriteRaw(dir / "unit1.pas", textB);
    row.prepare(dir);
    // The entries a kill may leave in `folder`, beside those that stay.
    auto leftovers = [&](const std::string& folder) {
      std::set<std::string> names;
      std::error_code absent;
      for (auto& entry : fs::directory_iterator(folder, absent)) names.insert(entry.path().filename());
      if (folder == dir.Path())
        for (const std::string& name : row.entries) names.erase(name);
      return names;
    };
    auto startSaving = [&] {
      int ready[2];
      EXPECT_EQ(::pipe(ready), 0);
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::dup2(ready[1], STDOUT_FILENO);
        ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
        if (row.noUnnamed) ::setenv("SCRIVORA_NO_TMPFILE", "1", 1);
        if (row.asNobody && !BecomeNobody()) ::_exit(126);
        ::execl(SCRIVORA_SAVE_LOOP, SCRIVORA_SAVE_LOOP, (dir / "unit1.pas").c_str(), (texts / "a").c_str(),
                (texts / "b").c_str(), nullptr);
        ::_exit(127);
      }
      ::close(ready[1]);
      return std::make_pair(pid, ready[0]);
    };
    std::set<std::string> keptCopies;  // left by the kills before
    int damaged = 0, fromCopy = 0, newContents = 0, strays = 0;
    for (int kill = 0; kill < kills && !HasFailure(); ++kill) {
      const auto [pid, ready] = startSaving();
      char byte;
      {
        BlockingGuard guard;
        ASSERT_EQ(::read(ready, &byte, 1), 1) << "the saving process did not start";
      }
      ::close(ready);
      ::usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(random.Engine()));
      ::kill(pid, SIGKILL);
      int status = 0;
      ::waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

      bool newCopyWhole = false;  // the killed save's own copy
      std::set<std::string> left = leftovers(dir.Path());
      if (copies != dir.Path())
        for (const std::string& name : leftovers(copies)) left.insert(name);
      for (const std::string& name : left) {
        if (keptCopies.count(name)) continue;
        // A new content may be cut short: the file it was meant for is whole.
        if (std::regex_match(name, newContent)) {
          ++newContents;
          continue;
        }
        if (std::regex_match(name, copy) && whole(ReadRaw(copies + "/" + name))) {
          newCopyWhole = true;
          keptCopies.insert(name);
          continue;
        }
        ++strays;
        ADD_FAILURE() << "left behind: " << name;
      }
      for (const std::string& kept : keptCopies) {
        EXPECT_TRUE(whole(ReadRaw(copies + "/" + kept))) << kept << " changed";
      }
      if (!whole(ReadRaw(dir / row.file))) {
        ++damaged;
        if (newCopyWhole)
          ++fromCopy;
        else
          ADD_FAILURE() << "damaged, " << ReadRaw(dir / row.file).size() << " bytes";
      }
    }
    std::cout << row.name << ": " << kills << " kills, " << damaged << " files mixed (" << fromCopy
              << " with a whole copy kept), " << keptCopies.size() << " copies kept, " << newContents
              << " new contents left, " << strays << " strays\n";
    // The next save, by the same user, clears what the last kill left but the copies.
    EXPECT_EQ(FailureInChild({.asNobody = row.asNobody}, [&] {
                ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
                gNoUnnamedTemporary = row.noUnnamed;
                WriteTextFileBytes(dir / "unit1.pas", textA);
              }),
              "");
    std::set<std::string> expected = copies == dir.Path() ? keptCopies : std::set<std::string>{};
    EXPECT_EQ(leftovers(dir.Path()), expected);
    if (copies != dir.Path()) {
      EXPECT_EQ(leftovers(copies), keptCopies);
    }
    EXPECT_EQ(ReadRaw(dir / row.file), textA);
    for (const std::string& kept : keptCopies) {
      EXPECT_TRUE(whole(ReadRaw(copies + "/" + kept))) << kept << " changed";
    }
  }
  if (needRoot > 0) GTEST_SKIP() << needRoot << " row(s) need root to act as another user";
}

// A rewrite that fails halfway (here nothing could be reserved and the size
// limit stops the write) leaves the file mixed: the copy of its old content
// stays for the user, beside it, or in the user's own folder when the folder
// is not the user's to write, and the next opening finds it. The save and the
// look run as the saving user, in a child.
TEST(InPlaceSave, RewriteFailingHalfwayKeepsTheCopyOfTheOldContent) {
  const std::string oldText(40, 'o');
  struct Row {
    const char* name;
    bool asNobody;  // another user's file (0666) in a folder of its own (0755)
  } rows[] = {{"hard-linked file, copy beside", false}, {"folder the user may not write, copy kept aside", true}};
  int needRoot = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.asNobody && ::geteuid() != 0) {
      ++needRoot;
      continue;
    }
    TempDir dir, state;
    ::chmod(dir.Path().c_str(), 0755);
    ASSERT_EQ(::chown(state.Path().c_str(), row.asNobody ? 65534 : 0, row.asNobody ? 65534 : 0), 0);
    WriteRaw(dir / "unit1.pas", oldText, 0666);
    if (!row.asNobody) {
      ASSERT_EQ(::link((dir / "unit1.pas").c_str(), (dir / "autre.pas").c_str()), 0);
    }
    const auto before = Snapshot(dir.Path());
    ChildSetting saver{.fileSizeLimit = 60, .asNobody = row.asNobody};
    const std::string failure = FailureInChild(saver, [&] {
      ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
      gReservation = {.active = true, .error = EOPNOTSUPP};
      WriteTextFileBytes(dir / "unit1.pas", std::string(100, 'n'));
    });
    EXPECT_EQ(failure, kCannotWrite + dir / "unit1.pas" + kDiskFull);
    EXPECT_NE(ReadRaw(dir / "unit1.pas"), oldText);
    // What the next opening finds, one copy a line.
    const std::string found = FailureInChild({.asNobody = row.asNobody}, [&] {
      ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
      std::string names;
      for (const std::string& copy : LeftoverCopiesOf(dir / "unit1.pas")) names += copy + "\n";
      throw platform::EError(names);
    });
    std::vector<std::string> kept;  // every copy on disk
    for (const std::string& folder : {dir.Path(), state / "scrivora"}) {
      std::error_code absent;
      for (auto& entry : fs::directory_iterator(folder, absent))
        if (entry.path().filename().string().find(".scrivora-copie") != std::string::npos)
          kept.push_back(entry.path().string());
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadRaw(kept[0]), oldText);
    EXPECT_EQ(found, kept[0] + "\n");
    EXPECT_EQ(fs::path(kept[0]).parent_path().string(), row.asNobody ? state / "scrivora" : dir.Path());
    if (row.asNobody) {
      EXPECT_EQ(Snapshot(dir.Path()).size(), before.size());  // nothing written beside
    }
  }
  if (needRoot > 0) GTEST_SKIP() << needRoot << " row(s) need root to act as another user";
}

// Which copies an opening tells of: those of the file itself, beside any of
// its names in its folder, the user's or the file owner's, that no live save
// holds. A neighbour's file under a copy's name is no copy, and a neighbour's
// lock on a copy hides nothing. The file is root's or nobody's in a shared
// folder (sticky, writable by all); the opening is root's.
TEST(KeptCopies, AnOpeningTellsOfTheFilesOwnCopiesOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  constexpr uid_t kNobody = 65534;
  enum class Hold { None, LiveSave, NeighboursSharedLock };
  struct Row {
    const char* name;
    uid_t fileOwner;
    std::string copy;  // its name
    uid_t copyOwner;
    Hold hold;
    bool told;
  } rows[] = {
      {"the user's copy", 0, "unit1.pas.scrivora-copie", 0, Hold::None, true},
      {"a neighbour's file planted under the copy's name", 0, "unit1.pas.scrivora-copie", kNobody, Hold::None,
       false},
      {"the file owner's copy", kNobody, "unit1.pas.scrivora-copie-2", kNobody, Hold::None, true},
      {"a copy a neighbour holds with a shared lock", 0, "unit1.pas.scrivora-copie", 0,
       Hold::NeighboursSharedLock, true},
      {"a copy a live save holds", 0, "unit1.pas.scrivora-copie", 0, Hold::LiveSave, false},
      {"a copy beside the file's other name", 0, "autre.pas.scrivora-copie", 0, Hold::None, true},
      {"a copy of another file", 0, "ailleurs.pas.scrivora-copie", 0, Hold::None, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    ::chmod(dir.Path().c_str(), 01777);
    WriteRaw(dir / "unit1.pas", "mixed\r\n", 0644);
    ASSERT_EQ(::chown((dir / "unit1.pas").c_str(), row.fileOwner, row.fileOwner), 0);
    ASSERT_EQ(::link((dir / "unit1.pas").c_str(), (dir / "autre.pas").c_str()), 0);
    WriteRaw(dir / "ailleurs.pas", "ailleurs\r\n");
    WriteRaw(dir / row.copy, "old\r\n", 0644);
    ASSERT_EQ(::chown((dir / row.copy).c_str(), row.copyOwner, row.copyOwner), 0);
    std::optional<ForeignLockHolder> neighbour;
    int live = -1;
    if (row.hold == Hold::NeighboursSharedLock) {
      neighbour.emplace(dir / row.copy);
      ASSERT_TRUE(neighbour->Holds());
    }
    if (row.hold == Hold::LiveSave) {
      live = HoldAsALiveSave(dir / row.copy);
      ASSERT_GE(live, 0);
    }
    EXPECT_EQ(LeftoverCopiesOf(dir / "unit1.pas"),
              row.told ? std::vector<std::string>{dir / row.copy} : std::vector<std::string>{});
    if (live >= 0) ::close(live);
  }
}

// A FIFO under a name the layer examines (a copy's, a dead write's) is never
// opened: a writer waiting on it would be released, as a device would be started.
TEST(KeptCopies, AFifoUnderANameBesideTheFileIsNeverOpened) {
  // True once `child` waits in its open of a FIFO for a reader.
  const auto waitsForAReader = [](pid_t child) {
    const std::string proc = "/proc/" + std::to_string(child);
    for (int i = 0; i < 500; ++i) {
      if (ReadRaw(proc + "/wchan") == "wait_for_partner" || ReadRaw(proc + "/syscall").rfind("257 ", 0) == 0)
        return true;
      ::usleep(10'000);
    }
    return false;
  };
  struct Row {
    const char* name;
    const char* fifo;
    std::function<void(const std::string& file)> examine;
  } rows[] = {
      {"a copy's name, as an opening lists the copies", "unit1.pas.scrivora-copie",
       [](const std::string& file) { EXPECT_EQ(LeftoverCopiesOf(file), std::vector<std::string>{}); }},
      {"a dead write's name, as a save clears the leftovers", ".scrivora-Abc123",
       [](const std::string& file) { WriteTextFileBytes(file, "new\r\n"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    WriteRaw(dir / "unit1.pas", "old\r\n");
    const std::string fifo = dir / row.fifo;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      ::open(fifo.c_str(), O_WRONLY);  // waits until a reader comes
      ::_exit(0);
    }
    ASSERT_TRUE(waitsForAReader(writer));
    row.examine(dir / "unit1.pas");
    ::usleep(50'000);
    int status = 0;
    EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0) << "the FIFO was opened";
    // Let it go: a reader of our own, then the writer ends.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ::waitpid(writer, &status, 0);
    if (reader >= 0) ::close(reader);
  }
}

// The user's own folder of copies, where a save keeps the old content of a file
// in a folder the user may not write, is one no one else may enter, move or
// replace: a link under its name (in /var/tmp anyone may plant one, leading the
// copies into a folder of their choosing and hiding them once removed), a
// folder another user made, one open to others, or one inside a folder another
// user may change is refused, and the copies go elsewhere. Asked as nobody.
TEST(KeptCopies, TheUsersFolderOfCopiesIsNoOneElsesToChange) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  constexpr uid_t kNobody = 65534;
  // A folder `path`, with `mode`, of `owner`.
  auto folder = [](const std::string& path, mode_t mode, uid_t owner) {
    ::mkdir(path.c_str(), 0700);
    ::chmod(path.c_str(), mode);
    return ::chown(path.c_str(), owner, owner) == 0;
  };
  struct Row {
    const char* name;
    std::function<bool(const TempDir&)> prepare;  // makes XDG_STATE_HOME, "state"
    bool taken;  // else the copies go to another folder
  } rows[] = {
      {"a folder of the user's own", [&](const TempDir& d) { return folder(d / "state", 0755, kNobody); }, true},
      {"XDG_STATE_HOME a link to a folder of the user's",
       [&](const TempDir& d) {
         return folder(d / "ailleurs", 0755, kNobody) && ::symlink("ailleurs", (d / "state").c_str()) == 0;
       },
       true},
      {"a link planted in a shared folder, to a folder of the user's",
       [&](const TempDir& d) {
         return folder(d / "state", 01777, 0) && folder(d / "prive", 0700, kNobody) &&
                ::symlink("../prive", (d / "state/scrivora").c_str()) == 0;
       },
       false},
      {"a folder another user made in a shared folder",
       [&](const TempDir& d) { return folder(d / "state", 01777, 0) && folder(d / "state/scrivora", 0700, 0); },
       false},
      {"a folder of the user's open to others",
       [&](const TempDir& d) {
         return folder(d / "state", 0755, kNobody) && folder(d / "state/scrivora", 0755, kNobody);
       },
       false},
      {"inside a folder another user may change",
       [&](const TempDir& d) { return folder(d / "partage", 0777, 0) && folder(d / "partage/state", 0755, kNobody) &&
                                      ::symlink("partage/state", (d / "state").c_str()) == 0; },
       false},
  };
  // The folder the refused rows fall back on goes again, unless it was there.
  struct TSpareFolder {
    const std::string path = "/var/tmp/scrivora-" + std::to_string(kNobody);
    const bool there = fs::exists(fs::symlink_status(path));
    ~TSpareFolder() {
      if (!there) ::rmdir(path.c_str());
    }
  } spare;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    ASSERT_TRUE(row.prepare(dir));
    const std::string state = dir / "state";
    const std::string found = FailureInChild({.asNobody = true}, [&] {
      ::setenv("XDG_STATE_HOME", state.c_str(), 1);
      throw platform::EError(platform::files::UserCopiesFolder(true));
    });
    if (row.taken) {
      EXPECT_EQ(found, state + "/scrivora/");
    } else {
      EXPECT_NE(found.rfind(state, 0), 0u) << found;
      EXPECT_NE(found.rfind(dir.Path(), 0), 0u) << found;
    }
  }
}

// The copy of the old content keeps it from no one who could read the file and
// shows it to no one who could not: it takes the file's owner and group where
// the saver may give them, and no group rights where its group is another.
// Whoever may write the file may not write the copy: a neighbour could fake
// the old content in it, or hide it behind a write lock.
TEST(InPlaceSave, TheCopyHasTheReadersOfTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kShared = 4242;  // a group nobody is given as a member
  struct Row {
    const char* name;
    uid_t fileOwner;
    gid_t fileGroup;
    mode_t fileMode;
    ChildSetting saver;
    uid_t copyOwner;
    gid_t copyGroup;
    mode_t copyMode;
  } rows[] = {
      {"root saves another user's file", kNobody, kNobody, 0640, {}, kNobody, kNobody, 0640},
      {"a member of the file's group", 0, kShared, 0660, {.asNobody = true, .groups = {kShared}}, kNobody,
       kShared, 0640},
      {"no member of the file's group", 0, 0, 0666, {.asNobody = true}, kNobody, kNobody, 0604},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    ::chmod(dir.Path().c_str(), 01777);
    WriteRaw(dir / "unit1.pas", std::string(40, 'o'), row.fileMode);
    ASSERT_EQ(::chown((dir / "unit1.pas").c_str(), row.fileOwner, row.fileGroup), 0);
    ASSERT_EQ(::link((dir / "unit1.pas").c_str(), (dir / "autre.pas").c_str()), 0);  // in place
    row.saver.fileSizeLimit = 60;  // the rewrite fails halfway: the copy stays
    EXPECT_NE(FailureInChild(row.saver, [&] {
                gReservation = {.active = true, .error = EOPNOTSUPP};
                WriteTextFileBytes(dir / "unit1.pas", std::string(100, 'n'));
              }),
              "");
    const struct stat copy = StatOf(dir / "unit1.pas.scrivora-copie");
    EXPECT_EQ(copy.st_uid, row.copyOwner);
    EXPECT_EQ(copy.st_gid, row.copyGroup);
    EXPECT_EQ(copy.st_mode & 07777, row.copyMode);
    EXPECT_EQ(ReadRaw(dir / "unit1.pas.scrivora-copie"), std::string(40, 'o'));
  }
}

// Names too long to take the copy's suffix whole, alike but for their ends: the
// copy a failed rewrite of one leaves is a valid name, told of for that file
// alone, never as the old content of the other.
TEST(InPlaceSave, CopiesOfLongNamesBelongToTheirOwnFile) {
  std::string accents;
  for (int i = 0; i < 123; ++i) accents += "\xC3\xA9";  // "é" in UTF-8
  // Each cut falls inside a character in one of the two accented rows.
  const std::pair<const char*, std::string> rows[] = {
      {"ASCII, 251 bytes", std::string(246, 'x')},
      {"UTF-8, 251 bytes", accents},
      {"UTF-8, 252 bytes", "x" + accents},
  };
  for (const auto& [name, stem] : rows) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string a = dir / (stem + "a.pas"), b = dir / (stem + "b.pas");
    for (const std::string& file : {a, b}) {
      WriteRaw(file, std::string(40, 'o'));
      const std::string link = dir / ("lien-" + file.substr(file.size() - 5));  // saved in place
      ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
    }
    EXPECT_NE(FailureInChild({.fileSizeLimit = 60}, [&] {
                gReservation = {.active = true, .error = EOPNOTSUPP};
                WriteTextFileBytes(a, std::string(100, 'n'));
              }),
              "");
    const std::vector<std::string> copies = LeftoverCopiesOf(a);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadRaw(copies[0]), std::string(40, 'o'));
    EXPECT_EQ(LeftoverCopiesOf(b), std::vector<std::string>{});
    const std::string copyName = copies[0].substr(copies[0].rfind('/') + 1);
    EXPECT_LE(copyName.size(), 255u);
    EXPECT_EQ(QString::fromUtf8(copyName.c_str()).toUtf8().toStdString(), copyName) << "not UTF-8";
  }
}

// ---------------------------------------------------------------------------
// Through the memo.

class TextFileMemo : public ::testing::Test {
 protected:
  TextFileMemo() : memo(nullptr) {
    memo.BindEvent("OnChange", [this](platform::TComponent*) { ++changes; });
  }
  platform::TMemo memo;
  int changes = 0;
  TempDir dir;
};

TEST_F(TextFileMemo, LoadOfTheSameTextLeavesTheEditorAlone) {
  memo.SetText("program P;\r\nbegin\r\nend.\r\n");
  memo.SetSelStart(12);
  memo.SetSelLength(5);
  changes = 0;
  WriteRaw(dir / "p.dpr", "program P;\nbegin\rend.\r\n");  // converts to the same text
  LoadTextFile(memo, dir / "p.dpr");
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(memo.SelStart(), 12);
  EXPECT_EQ(memo.SelLength(), 5);
}

TEST_F(TextFileMemo, LoadReplacesTheTextInOneChange) {
  memo.SetText("ancien");
  changes = 0;
  WriteRaw(dir / "p.pas", "a\nb\rc\0ignored"s);
  LoadTextFile(memo, dir / "p.pas");
  EXPECT_EQ(memo.Text(), "a\r\nb\r\nc");
  EXPECT_EQ(changes, 1);
}

TEST_F(TextFileMemo, FailedLoadLeavesTheText) {
  WriteRaw(dir / "over.pas", std::string(kLoadLimit + 1, 'x'));
  fs::create_directory(dir / "dossier.pas");
  const std::pair<std::string, std::string> rows[] = {
      {dir / "over.pas", kTooLong},
      {dir / "absent.pas", kCannotOpen + dir / "absent.pas"},
      {dir / "dossier.pas", kCannotOpen + dir / "dossier.pas"},
  };
  memo.SetText("texte\r\n");
  changes = 0;
  for (const auto& [path, message] : rows) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FailureOf([&] { LoadTextFile(memo, path); }), message);
    EXPECT_EQ(memo.Text(), "texte\r\n");
    EXPECT_EQ(changes, 0);
  }
}

TEST_F(TextFileMemo, PascalSourceRoundTripsThroughTheEditor) {
  LoadTextFile(memo, TestDataPath("accents.pas"));
  SaveTextFile(memo, dir / "copie.pas");
  EXPECT_EQ(ReadRaw(dir / "copie.pas"), ReadRaw(TestDataPath("accents.pas")));

  memo.SetText("abc\r\nde");
  SaveTextFile(memo, dir / "copie.pas");
  EXPECT_EQ(ReadRaw(dir / "copie.pas"), "abc\r\nde");
}

}  // namespace
