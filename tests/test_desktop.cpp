// How the program lives on a desktop: file dialogs that never read a file to
// show it, their start folder, and the names a screen reader announces.
#include <QAbstractFileIconProvider>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <mutex>
#include <string_view>
#include <vector>

#include "EditFixture.h"
#include "platform/dialogs/PrintDialogs.h"

using namespace platform;

namespace {

// The files under a folder that anything in this executable opened while a
// watch on it lived; Qt opens files through open64 (open is the same call).
std::mutex gOpenMutex;
std::string gWatchedFolder;
std::vector<std::string> gOpenedFiles;

class TOpenWatch {
 public:
  explicit TOpenWatch(const std::string& folder) {
    std::lock_guard lock(gOpenMutex);
    gWatchedFolder = folder;
    gOpenedFiles.clear();
  }
  ~TOpenWatch() {
    std::lock_guard lock(gOpenMutex);
    gWatchedFolder.clear();
  }
  std::vector<std::string> Opened() const {
    std::lock_guard lock(gOpenMutex);
    return gOpenedFiles;
  }
};

}  // namespace

extern "C" int open64(const char* path, int flags, ...) {
  using Function = int (*)(const char*, int, ...);
  static const auto real = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, "open64"));
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
  va_end(arguments);
  {
    std::lock_guard lock(gOpenMutex);
    if (!gWatchedFolder.empty()) {
      std::string name(path);  // as Qt may spell it: "//tmp/x"
      for (std::size_t at; (at = name.find("//")) != std::string::npos;) name.erase(at, 1);
      if (name.starts_with(gWatchedFolder)) gOpenedFiles.push_back(name);
    }
  }
  return real(path, flags, mode);
}
extern "C" int open(const char* path, int flags, ...) __attribute__((alias("open64")));

namespace {

// Started as the program starts: French texts, no dialog state kept in the home.
class ProgramStart : public ::testing::Environment {
 public:
  void SetUp() override { TApplication::Initialize(); }
};
const auto* const kProgramStart = ::testing::AddGlobalTestEnvironment(new ProgramStart);

// Runs the event loop until `done` holds or 20 s pass.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}

TEST(FileIcons, NameFilesByNameAndKindInFrench) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("Projet"));
  struct Case { const char* name; const char* type; };
  // A file's content never counts: the PDF below is empty and the text holds PDF bytes.
  const Case cases[] = {{"Projet", "Dossier"},        {"unite.pas", "Code source Pascal"},
                        {"liste.pdf", "Document PDF"}, {"notes.txt", "Document texte brut"},
                        {"Programme.DPR", "Fichier DPR"}, {"LISEZMOI", "Fichier"}};
  for (const Case& c : cases) {
    const QString path = dir.path() + "/" + c.name;
    if (!QFileInfo(path).isDir()) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      if (QString(c.name).endsWith(".txt")) f.write("%PDF-1.4\n");
    }
    EXPECT_EQ(FileIcons().type(QFileInfo(path)), QString::fromUtf8(c.type)) << c.name;
    EXPECT_FALSE(FileIcons().icon(QFileInfo(path)).isNull()) << c.name;
  }
}

// The file dialogs' model lists the start folder with Qt's own provider until
// the program's is set, and keeps the names it gave: Qt's names are French too.
TEST(FileIcons, QtsOwnTypeNamesAreFrench) {
  TApplication::Initialize();
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("Projet"));
  ASSERT_EQ(::symlink("nulle-part", QFile::encodeName(dir.filePath("lien")).constData()), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("tube")).constData(), 0600), 0);
  struct Case { QString path; const char* type; };
  const Case cases[] = {{dir.filePath("Projet"), "Dossier"}, {"/", "Disque"},
                        {dir.filePath("lien"), "Raccourci"}, {dir.filePath("tube"), "Inconnu"}};
  const QFileIconProvider qts;
  for (const Case& c : cases) EXPECT_EQ(qts.type(QFileInfo(c.path)), QString::fromUtf8(c.type)) << c.path.toStdString();
}

// Qt's own provider reads each file's first bytes to guess its type, and on a
// file such as /proc/kmsg (readable by root) that read never returns. The open
// dialog names and draws the files it lists without opening one of them: every
// open() of this executable is watched while it lists a folder.
TEST(FileIcons, OpenDialogListsFilesWithoutOpeningThem) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("Projet"));
  struct Case { const char* name; const char* bytes; const char* type; };
  const Case cases[] = {{"unite.pas", "unit unite;", "Code source Pascal"},
                        {"liste.pdf", "%PDF-1.4\n", "Document PDF"},
                        {"notes.txt", "%PDF-1.4\n", "Document texte brut"},
                        {"LISEZMOI", "#!/bin/sh\n", "Fichier"},
                        {"Projet", nullptr, "Dossier"}};
  for (const Case& c : cases) {
    if (!c.bytes) continue;
    QFile f(dir.filePath(c.name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
  }
  TOpenDialog open(nullptr);
  open.InitialDir = U(dir.path()) + "/";
  QStringList types;
  PushModalAnswer([&](QDialog& d) {
    auto* model = d.findChild<QFileSystemModel*>();
    EXPECT_TRUE(model && WaitFor([&] {
      for (const Case& c : cases)
        if (!model->index(dir.filePath(c.name)).isValid()) return false;
      return true;
    }));
    if (model)
      for (const Case& c : cases) {
        const QModelIndex index = model->index(dir.filePath(c.name));
        types << model->type(index);
        EXPECT_FALSE(model->fileIcon(index).isNull()) << c.name;
      }
    return int(QDialog::Rejected);
  });
  std::vector<std::string> opened;
  {
    const TOpenWatch watch(U(dir.path()) + "/");
    EXPECT_FALSE(open.Execute());
    opened = watch.Opened();
  }
  EXPECT_EQ(opened, std::vector<std::string>{});
  QStringList expected;
  for (const Case& c : cases) expected << QString::fromUtf8(c.type);
  EXPECT_EQ(types, expected);
}

// Qt writes sizes and dates in the system's locale, English where none is set.
TEST(FileIcons, FileListSpeaksFrench) {
  QTemporaryDir dir;
  QFile file(dir.path() + "/unite.pas");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(663, 'a'));
  file.close();
  QFile one(dir.path() + "/a.pas");
  ASSERT_TRUE(one.open(QIODevice::WriteOnly));
  one.write("a");
  one.close();
  TOpenDialog open(nullptr);
  open.InitialDir = U(dir.path()) + "/";
  QStringList row;
  PushModalAnswer([&](QDialog& d) {
    auto& dialog = static_cast<QFileDialog&>(d);
    auto* files = dialog.findChild<QFileSystemModel*>();
    QAbstractProxyModel* shown = dialog.proxyModel();
    EXPECT_TRUE(files && shown && WaitFor([&] { return files->index(file.fileName()).isValid(); }));
    if (files && shown) {
      EXPECT_TRUE(WaitFor([&] { return files->index(one.fileName()).isValid(); }));
      for (int column = 0; column < 4; ++column)
        row << shown->mapFromSource(files->index(file.fileName()).siblingAtColumn(column)).data().toString();
      row << shown->mapFromSource(files->index(one.fileName()).siblingAtColumn(1)).data().toString();
    }
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(open.Execute());
  ASSERT_EQ(row.size(), 5);
  EXPECT_EQ(row[1], "663 octets");
  EXPECT_EQ(row[4], "1 octet");
  EXPECT_EQ(row[2], "Code source Pascal");
  EXPECT_EQ(row[3], QLocale(QLocale::French).toString(QFileInfo(file).lastModified(), QLocale::ShortFormat));
}

// The output file's completer and its browse button use the same icons.
TEST(FileIcons, PrintDialogOutputFileChooser) {
  QTemporaryDir dir;
  const QString chosen = dir.path() + "/liste.pdf";
  bool browsed = false;
  QString edited;
  PushModalAnswer([&](QDialog& d) {
    const QList<QFileSystemModel*> models = d.findChildren<QFileSystemModel*>();
    EXPECT_FALSE(models.isEmpty()) << "the output file has no completer";
    for (QFileSystemModel* model : models) EXPECT_EQ(model->iconProvider(), &FileIcons());
    // With a print queue the dialog may open on it: the file entry comes last.
    if (auto* printers = d.findChild<QComboBox*>("printers"))
      printers->setCurrentIndex(printers->count() - 1);
    auto* browse = d.findChild<QAbstractButton*>("fileBrowser");
    EXPECT_TRUE(browse && browse->isEnabled());
    PushModalAnswer([&](QDialog& chooser) {
      auto* files = qobject_cast<QFileDialog*>(&chooser);
      EXPECT_NE(files, nullptr);
      if (!files) return int(QDialog::Rejected);
      EXPECT_EQ(files->iconProvider(), &FileIcons());
      EXPECT_TRUE(files->testOption(QFileDialog::DontUseNativeDialog));
      browsed = true;
      files->selectFile(chosen);
      return int(QDialog::Accepted);
    });
    if (browse) browse->click();
    if (auto* edit = d.findChild<QLineEdit*>("filename")) edited = edit->text();
    return int(QDialog::Rejected);
  });
  TPrintDialog print(nullptr);
  EXPECT_FALSE(print.Execute());
  EXPECT_TRUE(browsed);
  EXPECT_EQ(edited, chosen);
  EXPECT_EQ(PendingModalAnswers(), 0);
  ClearModalAnswers();
}

// The start folder as an ordinary user sees it, in a child process with its own
// HOME (and, under root, the identity of "nobody", who cannot write everywhere).
std::string StartFolderAsUser(const std::string& programDir, const std::string& home) {
  return ReportFromChild([&](std::string& folder) {
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_FALSE(geteuid() == 0 && !BecomeNobody()) << "cannot become nobody";
    folder = StartFolder(programDir);
  });
}

TEST(StartFolder, ProgramDirWhenWritableElseDocumentsElseHome) {
  QTemporaryDir root;
  const std::string base = U(root.path());
  const std::string program = base + "/programme/";
  const std::string writable = base + "/copie/";
  const std::string withDocuments = base + "/maison";
  const std::string bare = base + "/nue";
  for (const std::string& d : {program, writable, withDocuments + "/Documents", bare})
    ASSERT_TRUE(QDir().mkpath(Q(d)));
  for (const std::string& d : {base, program, withDocuments, withDocuments + "/Documents", bare})
    ::chmod(d.c_str(), 0755);
  ::chmod(program.c_str(), 0555);
  ::chmod(writable.c_str(), 0777);

  EXPECT_EQ(StartFolderAsUser(writable, withDocuments), writable);
  EXPECT_EQ(StartFolderAsUser(program, withDocuments), withDocuments + "/Documents/");
  EXPECT_EQ(StartFolderAsUser(program, bare), bare + "/");
}

// The icon theme's pictures: one per size, each of its size and drawn for it (a
// picture blown up pixel by pixel repeats every pixel in 2 x 2 blocks).
TEST(ThemeIcons, EverySizeIsItsOwnDrawing) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString path = Q(TestDataPath("../../resources/icons/hicolor/")) +
                         QString("%1x%1/apps/scrivora.png").arg(size);
    const QImage image(path);
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    EXPECT_EQ(image.size(), QSize(size, size));
    bool blocks = true;
    for (int y = 0; y + 1 < size && blocks; y += 2)
      for (int x = 0; x + 1 < size && blocks; x += 2)
        blocks = image.pixel(x, y) == image.pixel(x + 1, y) && image.pixel(x, y) == image.pixel(x, y + 1);
    EXPECT_FALSE(blocks) << size << " is a picture scaled up";
  }
  // The window's icon has the sizes a window shows built in.
  for (int size : {16, 22, 24, 48, 64})
    EXPECT_EQ(QImage(QString(":/icons/hicolor/%1x%1/apps/scrivora.png").arg(size)).size(), QSize(size, size));
}

class AccessibleNamesTest : public EditWindowTest {};

QString AccessibleName(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible ? accessible->text(QAccessible::Name) : QString();
}

TEST_F(AccessibleNamesTest, EveryControlOfTheMainWindowHasAName) {
  const QList<QPushButton*> buttons = FrmEdit->PnlOutils->Widget()->findChildren<QPushButton*>();
  EXPECT_EQ(buttons.size(), 13);
  for (QPushButton* button : buttons) {
    EXPECT_FALSE(button->toolTip().isEmpty());
    EXPECT_EQ(AccessibleName(button), button->toolTip());
    // The hint is read once: as the name, not again as the description.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description), "");
  }
  EXPECT_EQ(AccessibleName(Memo().Widget()), "Texte");
  // The toolbar's panel holds the buttons: a tool bar, their parent; the panel
  // along the bottom is the window's status bar.
  QAccessibleInterface* toolbar = QAccessible::queryAccessibleInterface(FrmEdit->PnlOutils->Widget());
  EXPECT_EQ(toolbar->role(), QAccessible::ToolBar);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(buttons.first())->parent(), toolbar);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(FrmEdit->PnlEtat->Widget())->role(), QAccessible::StatusBar);

  QWidget* pane = FrmEdit->PnlLignes->Widget();
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(pane);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::StaticText);
  EXPECT_EQ(accessible->text(QAccessible::Name), "Nb lignes : 0");
  Memo().SetText("un\r\ndeux\r\ntrois");
  QApplication::processEvents();
  EXPECT_EQ(AccessibleName(pane), Q(LineCountText()));
  EXPECT_EQ(AccessibleName(pane), "Nb lignes : 3");
}

}  // namespace
