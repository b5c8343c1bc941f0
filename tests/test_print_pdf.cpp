// Real print jobs of the printer object into PDF files, read back with poppler's
// pdftotext -bbox: where the lines land, separate jobs, copies, the job state
// and the two printer dialogs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cmath>
#include <cstdlib>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/forms/Application.h"
#include "platform/core/Error.h"
#include "platform/widgets/Font.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/Modal.h"
#include "platform/dialogs/PrintDialogs.h"
#include "platform/printer/Printer.h"
#include "print/PrintText.h"
#include "TestSupport.h"

namespace {

using platform::EError;
using platform::Printer;

// Started as the program starts: its translations, and no dialog state kept.
class ProgramStart : public ::testing::Environment {
 public:
  void SetUp() override { platform::TApplication::Initialize(); }
};
const auto* const kProgramStart = ::testing::AddGlobalTestEnvironment(new ProgramStart);

struct TWord {
  int page;  // from 1
  double x;  // points from the sheet's left edge
  double y;  // top of the word's box, points from the sheet's top
  double bottom;  // bottom of the box
  std::string text;
};

struct TPdf {
  int pages = 0;
  double width = 0, height = 0;  // of the last page's sheet, in points
  std::vector<TWord> words;
  // The words of one page, joined by spaces.
  std::string PageText(int page) const {
    std::string text;
    for (const TWord& w : words)
      if (w.page == page) text += (text.empty() ? "" : " ") + w.text;
    return text;
  }
  const TWord* Find(const std::string& text) const {
    for (const TWord& w : words)
      if (w.text == text) return &w;
    return nullptr;
  }
};

TPdf ReadPdf(const QString& path) {
  const QString html = path + ".html";
  QProcess::execute("pdftotext", {"-bbox", path, html});
  QFile file(html);
  TPdf pdf;
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "pdftotext could not read " << path.toStdString();
    return pdf;
  }
  const QString text = QString::fromUtf8(file.readAll());
  static const QRegularExpression item(
      R"re(<page width="([\d.]+)" height="([\d.]+)")re"
      R"re(|<word xMin="(-?[\d.]+)" yMin="(-?[\d.]+)" xMax="-?[\d.]+" yMax="(-?[\d.]+)">([^<]*)</word>)re");
  for (auto it = item.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(0).startsWith("<page")) {
      ++pdf.pages;
      pdf.width = m.captured(1).toDouble();
      pdf.height = m.captured(2).toDouble();
      continue;
    }
    pdf.words.push_back({pdf.pages, m.captured(3).toDouble(), m.captured(4).toDouble(),
                         m.captured(5).toDouble(), m.captured(6).toStdString()});
  }
  return pdf;
}

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EError& e) {
    return e.what();
  }
  return "";
}

// Drives the next real modal dialog: once it is shown, `fill` edits it, then its
// confirming button is pressed, or it is cancelled.
class TDialogDriver {
 public:
  TDialogDriver(std::function<void(QDialog&)> fill, bool confirm) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this, fill, confirm] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      timer_.stop();
      title = dialog->windowTitle();
      fill(*dialog);
      if (!confirm) return dialog->reject();
      auto* box = dialog->findChild<QDialogButtonBox*>();
      for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) b->click();
    });
    timer_.start();
  }
  QString title;

 private:
  QTimer timer_;
};

class PrintPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_FALSE(Printer().Printing());
    // A file of its own, whether or not the machine has print queues.
    Printer().SetOutputFileName(Path("default.pdf").toStdString());
    font_.SetName("Arial");
    font_.SetSize(10);
  }
  void TearDown() override {
    if (Printer().Printing()) Printer().Abort();
    // Settings a test changed on the one printer object.
    Printer().QtPrinter().setResolution(resolution_);
    Printer().QtPrinter().setColorMode(QPrinter::Color);
    Printer().QtPrinter().setPageOrder(QPrinter::FirstPageFirst);
    EXPECT_EQ(platform::PendingModalAnswers(), 0);
    platform::ClearModalAnswers();
  }

  QString Path(const char* name) const { return dir_.filePath(name); }

  // Prints `lines` into the file `name` and reads it back.
  TPdf Print(const char* name, const std::vector<std::string>& lines, int copies = 1,
             bool collate = true) {
    Printer().SetOutputFileName(Path(name).toStdString());
    PrintListing(Printer(), font_, lines, copies, collate);
    return ReadPdf(Path(name));
  }

  // Dots of the printer in points.
  double Points(double dots) const { return dots * 72.0 / Printer().QtPrinter().resolution(); }
  // The corner of the printable area on the sheet: a PDF file's printable area
  // is the whole sheet, whatever margins a printer object holds.
  QPointF Origin() const { return {0, 0}; }
  // The printer font measured on the printer, as the listing measures it.
  QFontMetricsF Metrics() const {
    QFont f(QString::fromStdString(font_.Name()));
    f.setPointSizeF(font_.PointSizeF());
    return QFontMetricsF(f, &Printer().QtPrinter());
  }

  QTemporaryDir dir_;
  platform::TFont font_;
  const int resolution_ = Printer().QtPrinter().resolution();
};

TEST_F(PrintPdf, LinesAndTabsLandWhereTheLayoutPutsThem) {
  const QFontMetricsF fm = Metrics();
  const double cell = fm.height();
  const double line = cell + 2;
  const double tab = 8 * fm.averageCharWidth();
  const double afterDelta = std::ceil((fm.horizontalAdvance("Delta") + 2) / tab) * tab;

  const TPdf pdf = Print("lines.pdf", {"Alpha", "Beta", "", "\tGamma", "Delta\tEpsilon"});
  EXPECT_EQ(pdf.pages, 1);
  struct TExpected {
    const char* word;
    double x, y;  // dots in the printable area
  };
  for (const TExpected& e : {TExpected{"Alpha", 0, 0}, TExpected{"Beta", 0, line},
                             TExpected{"Gamma", tab, 2 * line + cell},
                             TExpected{"Delta", 0, 3 * line + cell},
                             TExpected{"Epsilon", afterDelta, 3 * line + cell}}) {
    SCOPED_TRACE(e.word);
    const TWord* w = pdf.Find(e.word);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->page, 1);
    EXPECT_NEAR(w->x, Origin().x() + Points(e.x), 0.3);
    EXPECT_NEAR(w->y, Origin().y() + Points(e.y), 0.3);
  }
}

// The page is the whole printable height: as many lines as the P - 2H rule
// gives for it, the sheet's own height being P for a PDF file.
TEST_F(PrintPdf, APageHoldsTheLinesOfThePrintableHeight) {
  EXPECT_TRUE(Printer().QtPrinter().pageLayout().minimumMargins().isNull());
  Printer().Canvas().SetFont(font_);
  const double line = Printer().Canvas().TextHeight() + 2;
  const double sheet = QPageSize(QPageSize::A4).rect(QPageSize::Point).height() *
                       Printer().QtPrinter().resolution() / 72.0;
  const int perPage = static_cast<int>(std::floor((sheet - 2 * line) / line)) + 1;
  std::vector<std::string> lines;
  for (int i = 0; i <= perPage; ++i) lines.push_back("L" + std::to_string(i));
  const TPdf pdf = Print("full.pdf", lines);
  ASSERT_EQ(pdf.pages, 2);
  EXPECT_EQ(pdf.height, 842);
  EXPECT_EQ(pdf.Find("L" + std::to_string(perPage - 1))->page, 1);
  const TWord* next = pdf.Find("L" + std::to_string(perPage));
  EXPECT_EQ(next->page, 2);
  EXPECT_NEAR(next->x, 0, 0.3);
  EXPECT_NEAR(next->y, 0, 0.3);
}

// A size is printed in its points, rounded once to whole dots of the printer:
// the cell height read back scales with the chosen size within one dot.
TEST_F(PrintPdf, PrintedSizeIsTheChosenSize) {
  for (int dpi : {300, 1200}) {
    Printer().QtPrinter().setResolution(dpi);
    double cellPerPoint = 0;  // of the font, from its largest size
    for (int size : {72, 8, 9, 10, 11, 14, 16, 20, 36}) {
      SCOPED_TRACE(testing::Message() << size << " pt at " << dpi << " dpi");
      font_.SetSize(size);
      const TPdf pdf = Print("size.pdf", {"Mot"});
      ASSERT_EQ(pdf.words.size(), 1u);
      const double cell = pdf.words[0].bottom - pdf.words[0].y;
      if (size == 72) cellPerPoint = cell / 72;
      EXPECT_NEAR(cell, size * cellPerPoint, 72.0 / dpi);
    }
  }
}

TEST_F(PrintPdf, TextPrintsInTheFontColourOrInGreys) {
  font_.SetColor(0x0000FF);  // red
  font_.SetSize(48);
  for (bool greys : {false, true}) {
    SCOPED_TRACE(greys ? "greys" : "colour");
    Printer().QtPrinter().setColorMode(greys ? QPrinter::GrayScale : QPrinter::Color);
    Print("colour.pdf", {"MMMM"});
    const TPdfInks inks = ReadPdfInks(Path("colour.pdf"));
    EXPECT_LT(inks.lowest, 100) << "nothing printed";
    if (greys) {
      EXPECT_LE(inks.saturation, 2);
    } else {
      EXPECT_GT(inks.saturation, 150);
      EXPECT_EQ(inks.mostSaturated.hue(), 0) << "red";
    }
  }
}

TEST_F(PrintPdf, TwoPrintCommandsMakeTwoDocuments) {
  const TPdf first = Print("first.pdf", {"Premier"});
  const TPdf second = Print("second.pdf", {"Second"});
  ASSERT_EQ(first.pages, 1);
  ASSERT_EQ(second.pages, 1);
  EXPECT_EQ(first.PageText(1), "Premier");
  EXPECT_EQ(second.PageText(1), "Second");
  EXPECT_NEAR(second.words.at(0).y, Origin().y(), 0.3);
}

TEST_F(PrintPdf, EmptyTextIsOneEmptyPage) {
  const TPdf pdf = Print("empty.pdf", {});
  EXPECT_EQ(pdf.pages, 1);
  EXPECT_TRUE(pdf.words.empty());
}

// A form feed gives a listing of two pages; each copy starts on a page of its
// own; in reverse order the job's pages come out last first.
TEST_F(PrintPdf, CopiesArePrintedInTheOneJob) {
  struct TCase {
    int copies;
    bool collate;
    bool reverse;
    std::vector<std::string> pages;
  };
  for (const TCase& c : {TCase{1, true, false, {"Un", "Deux"}},
                         TCase{3, true, false, {"Un", "Deux", "Un", "Deux", "Un", "Deux"}},
                         TCase{3, false, false, {"Un", "Un", "Un", "Deux", "Deux", "Deux"}},
                         TCase{1, true, true, {"Deux", "Un"}},
                         TCase{2, true, true, {"Deux", "Un", "Deux", "Un"}},
                         TCase{2, false, true, {"Deux", "Deux", "Un", "Un"}}}) {
    SCOPED_TRACE(testing::Message() << c.copies << (c.collate ? " collated" : " uncollated")
                                    << (c.reverse ? ", reversed" : ""));
    Printer().QtPrinter().setPageOrder(c.reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
    const TPdf pdf = Print("copies.pdf", {"Un\fDeux"}, c.copies, c.collate);
    ASSERT_EQ(pdf.pages, static_cast<int>(c.pages.size()));
    for (int p = 1; p <= pdf.pages; ++p) EXPECT_EQ(pdf.PageText(p), c.pages[p - 1]) << "page " << p;
    for (const TWord& w : pdf.words) EXPECT_NEAR(w.y, Origin().y(), 0.3) << w.text;
  }
}

TEST_F(PrintPdf, NothingStartsWhileAJobIsOpen) {
  const std::string before = Path("before.pdf").toStdString();
  Printer().SetOutputFileName(before);
  Printer().BeginDoc();
  EXPECT_EQ(MessageOf([&] { Printer().BeginDoc(); }), "Impression en cours");
  EXPECT_EQ(MessageOf([&] { PrintListing(Printer(), font_, {"x"}, 1, true); }), "Impression en cours");

  // Both dialogs, confirmed with another file chosen, refuse and leave the printer alone.
  platform::TPrintDialog print(nullptr);
  platform::TPrinterSetupDialog setup(nullptr);
  for (auto execute : {std::function<bool()>([&] { return print.Execute(); }),
                       std::function<bool()>([&] { return setup.Execute(); })}) {
    platform::PushModalAnswer([&](QDialog& dialog) {
      static_cast<QPrintDialog&>(dialog).printer()->setOutputFileName(Path("other.pdf"));
      return int(QDialog::Accepted);
    });
    EXPECT_EQ(MessageOf([&] { execute(); }), "Impression en cours");
    EXPECT_EQ(Printer().OutputFileName(), before);
  }
  EXPECT_TRUE(Printer().Printing());
  EXPECT_TRUE(platform::PrinterPrinting());
  Printer().EndDoc();
  EXPECT_FALSE(Printer().Printing());
  EXPECT_FALSE(platform::PrinterPrinting());
}

TEST_F(PrintPdf, WhatWaitsForTheJobRunsAfterIt) {
  Printer().SetOutputFileName(Path("waiting.pdf").toStdString());
  Printer().BeginDoc();
  int ran = 0;
  Printer().WhenIdle([&ran] { ++ran; });
  Printer().NewPage();  // lets pending events run, as between pages
  EXPECT_EQ(ran, 0);
  Printer().EndDoc();
  EXPECT_EQ(ran, 0) << "runs from the message loop, not inside the job";
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, 1);
  Printer().WhenIdle([&ran] { ++ran; });
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, 2);
}

// An output that may not be written stops the job at its start, naming the
// file and the cause; a FIFO or a device is refused without being opened, so
// that no print ever waits for a reader. Then the printer is ready again.
TEST_F(PrintPdf, AFailedOrAbortedJobLeavesThePrinterReady) {
  const std::string missing = Path("missing/folder/x.pdf").toStdString();
  const std::string fifo = Path("tube.pdf").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const std::string notAFile = " : ce n'est pas un fichier ordinaire";
  int withoutDevice = 0;
  for (const auto& [path, message] : {std::pair{missing, "Ne peut créer le fichier " + missing + " : dossier introuvable"},
                                      std::pair{fifo, "Ne peut créer le fichier " + fifo + notAFile},
                                      std::pair{std::string("/dev/full"), "Ne peut créer le fichier /dev/full" + notAFile}}) {
    SCOPED_TRACE(path);
    const bool device = path == "/dev/full";
    if (device && !QFile::exists("/dev/full")) {  // not a Linux device tree
      ++withoutDevice;
      continue;
    }
    Printer().SetOutputFileName(path);
    TDeadline deadline("a print to " + path);
    auto print = [&] { return MessageOf([&] { PrintListing(Printer(), font_, {"Ligne"}, 2, true); }); };
    // Root may replace the machine's own device: the print to it runs as
    // nobody, who may not, so that no fault of the refusal can do it.
    std::string said;
    if (device && ::geteuid() == 0) {
      said = ReportFromChild([&](std::string& report) {
        ASSERT_TRUE(BecomeNobody());
        report = print();
      });
    } else {
      said = print();
    }
    EXPECT_EQ(said, message);
    EXPECT_FALSE(Printer().Printing());
    if (device) {
      struct stat status {};
      EXPECT_TRUE(::stat("/dev/full", &status) == 0 && S_ISCHR(status.st_mode)) << "/dev/full is no device now";
    }
  }

  Printer().SetOutputFileName(Path("aborted.pdf").toStdString());
  Printer().BeginDoc();
  Printer().Canvas().TextOut(0, 0, "Interrompu");
  Printer().Abort();
  EXPECT_FALSE(Printer().Printing());

  const TPdf next = Print("next.pdf", {"Suivant"});
  EXPECT_EQ(next.pages, 1);
  EXPECT_EQ(next.PageText(1), "Suivant");
  if (withoutDevice > 0) GTEST_SKIP() << withoutDevice << " row(s) need /dev/full";
}

// A full disk, seen through the file size limit (SIGXFSZ ignored, writes past it
// fail with EFBIG as with ENOSPC): the listing is reported unwritten and leaves
// no truncated PDF behind; a file that was there before stays as it was.
TEST_F(PrintPdf, AListingThatCannotBeWrittenLeavesTheOldFile) {
  struct TFileSizeLimit {
    rlimit old{};
    void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    explicit TFileSizeLimit(rlim_t bytes) {
      ::getrlimit(RLIMIT_FSIZE, &old);
      const rlimit limit{bytes, old.rlim_max};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
      ::setrlimit(RLIMIT_FSIZE, &old);
      ::signal(SIGXFSZ, oldHandler);
    }
  };
  const std::vector<std::string> lines(3000, "Ligne de listing");
  for (bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "file there before" : "new file");
    const QString path = Path(existed ? "old.pdf" : "new.pdf");
    if (existed) {
      QFile old(path);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("%PDF-1.4 an older listing");
    }
    Printer().SetOutputFileName(path.toStdString());
    std::string message;
    {
      TFileSizeLimit limit(16 * 1024);
      message = MessageOf([&] { PrintListing(Printer(), font_, lines, 1, true); });
    }
    EXPECT_EQ(message, "Ne peut écrire le fichier " + path.toStdString() + " : espace disque insuffisant");
    EXPECT_FALSE(Printer().Printing());
    QFile file(path);
    EXPECT_EQ(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("absent"),
              existed ? QByteArray("%PDF-1.4 an older listing") : QByteArray("absent"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
              existed ? QStringList{"old.pdf"} : QStringList{});
  }
  // Nothing stays in the way of the next listing.
  EXPECT_EQ(Print("new.pdf", {"Suivant"}).PageText(1), "Suivant");
}

// A listing over an existing file takes its place whole: the file keeps its
// permission bits, a symlink stays a link to the file that receives it, and
// hard links all see it.
TEST_F(PrintPdf, AListingReplacesTheOldFileWhole) {
  struct TRow {
    const char* name;
    const char* printedTo;  // the file the printer writes
    const char* receives;   // the file that holds the listing afterwards
    const char* alsoSees;   // another name of it, or nullptr
  };
  for (const TRow& row : {TRow{"a file of its own", "ancien.pdf", "ancien.pdf", nullptr},
                          TRow{"through a symlink", "lien.pdf", "cible.pdf", "lien.pdf"},
                          TRow{"hard-linked", "ancien.pdf", "ancien.pdf", "autre.pdf"}}) {
    SCOPED_TRACE(row.name);
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
      QFile::remove(Path(name.toUtf8().constData()));
    QFile old(Path(row.receives));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("%PDF-1.4 an older listing");
    old.close();
    ::chmod(Path(row.receives).toUtf8().constData(), 0640);
    if (std::string(row.name) == "through a symlink") {
      ASSERT_EQ(::symlink("cible.pdf", Path("lien.pdf").toUtf8().constData()), 0);
    }
    if (std::string(row.name) == "hard-linked") {
      ASSERT_EQ(::link(Path("ancien.pdf").toUtf8().constData(), Path("autre.pdf").toUtf8().constData()), 0);
    }
    const TPdf pdf = Print(row.printedTo, {"Nouveau"});
    EXPECT_EQ(pdf.PageText(1), "Nouveau");
    EXPECT_EQ(ReadPdf(Path(row.receives)).PageText(1), "Nouveau");
    if (row.alsoSees) {
      EXPECT_EQ(ReadPdf(Path(row.alsoSees)).PageText(1), "Nouveau");
    }
    EXPECT_EQ(QFileInfo(Path(row.receives)).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser | QFileDevice::ReadGroup);
    if (std::string(row.name) == "through a symlink") {
      EXPECT_TRUE(QFileInfo(Path("lien.pdf")).isSymLink());
    }
  }
}

// In a shared folder such as /tmp, a link another user planted under the
// output file's name leads no listing over a file of ours, whatever the
// system's own rule for such links: it is followed only when it is ours or the
// folder owner's, as a save follows links.
TEST_F(PrintPdf, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a link away";
  constexpr uid_t kNobody = 65534;
  struct TRow {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner, linkOwner;
    bool followed;
  };
  for (const TRow& row : {TRow{"shared folder, another user's link", 01777, 0, kNobody, false},
                          TRow{"shared folder, our link", 01777, 0, 0, true},
                          TRow{"shared folder, its owner's link", 01777, kNobody, kNobody, true},
                          TRow{"folder not shared, another user's link", 0755, 0, kNobody, true}}) {
    SCOPED_TRACE(row.name);
    QTemporaryDir shared;
    const QString ours = Path("ours.txt");
    QFile::remove(ours);
    QFile file(ours);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious");
    file.close();
    const QByteArray link = QFile::encodeName(shared.filePath("listing.pdf"));
    ASSERT_EQ(::symlink(QFile::encodeName(ours).constData(), link.constData()), 0);
    ASSERT_EQ(::lchown(link.constData(), row.linkOwner, row.linkOwner), 0);
    ASSERT_EQ(::chown(QFile::encodeName(shared.path()).constData(), row.folderOwner, row.folderOwner), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), row.folderMode), 0);

    Printer().SetOutputFileName(link.toStdString());
    const std::string message = MessageOf([&] { PrintListing(Printer(), font_, {"Nouveau"}, 1, true); });
    EXPECT_FALSE(Printer().Printing());
    EXPECT_TRUE(QFileInfo(QFile::decodeName(link)).isSymLink());
    if (row.followed) {
      EXPECT_EQ(message, "");
      EXPECT_EQ(ReadPdf(ours).PageText(1), "Nouveau");
    } else {
      EXPECT_EQ(message, "Ne peut créer le fichier " + link.toStdString() +
                             " : lien symbolique d'un autre utilisateur dans un dossier partagé");
      QFile kept(ours);
      EXPECT_EQ(kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray(), QByteArray("precious"));
    }
    ::chmod(QFile::encodeName(shared.path()).constData(), 0700);
  }
}

// A listing over an old file keeps its group, so that it shows to whom the old
// one showed: replaced by one of the same group, or, by a user not of that
// group, rewritten in place as a save would. The second prints in a child that
// is nobody.
TEST_F(PrintPdf, AListingOverAFileKeepsItsReaders) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kShared = 4242;
  struct TRow {
    const char* name;
    bool asNobody;
    gid_t group;
    mode_t mode;
  };
  for (const TRow& row : {TRow{"the printer's group", false, kShared, 0640},
                          TRow{"a group the printer is not of", true, 0, 0640}}) {
    SCOPED_TRACE(row.name);
    QTemporaryDir folder;
    const QByteArray pdf = QFile::encodeName(folder.filePath("listing.pdf"));
    QFile old(QFile::decodeName(pdf));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("%PDF-1.4 an older listing");
    old.close();
    ASSERT_EQ(::chmod(pdf.constData(), 0640), 0);
    const uid_t owner = row.asNobody ? kNobody : 0;
    ASSERT_EQ(::chown(pdf.constData(), owner, row.asNobody ? 0 : kShared), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder.path()).constData(), owner, owner), 0);
    Printer().SetOutputFileName(pdf.toStdString());
    ReportFromChild([&](std::string&) {
      ASSERT_FALSE(row.asNobody && !BecomeNobody()) << "cannot become nobody";
      EXPECT_EQ(MessageOf([&] { PrintListing(Printer(), font_, {"Nouveau"}, 1, true); }), "");
    });
    EXPECT_EQ(ReadPdf(QFile::decodeName(pdf)).PageText(1), "Nouveau");
    struct stat listing {};
    ASSERT_EQ(::stat(pdf.constData(), &listing), 0);
    EXPECT_EQ(listing.st_uid, owner);
    EXPECT_EQ(listing.st_gid, row.asNobody ? 0 : kShared);
    EXPECT_EQ(listing.st_mode & 07777, row.mode);
  }
}

// A listing over a file that must be rewritten in place (hard-linked, or
// another user's file in a folder open to all, printed by nobody in a child)
// never empties nor removes it when it fails: space runs out (a file size
// limit, SIGXFSZ ignored) while the listing is written aside, or while the
// file's old content is copied before it is touched. One that succeeds keeps
// the file itself, its owner and its other names.
TEST_F(PrintPdf, AListingOverAFileWrittenInPlaceNeverEmptiesNorRemovesIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may act as another user";
  const QByteArray old = "%PDF-1.4 an older listing " + QByteArray(40000, 'o');
  struct TRow {
    const char* name;
    bool asNobody;  // else hard-linked
    int lines;
    rlim_t limit;
    bool prints;
  };
  const std::string kFull = " : espace disque insuffisant";
  for (const TRow& row : {TRow{"hard-linked, the listing too long", false, 3000, 16 * 1024, false},
                          TRow{"hard-linked, the old content too long to copy", false, 1, 30000, false},
                          TRow{"another user's, the listing too long", true, 3000, 16 * 1024, false},
                          TRow{"another user's, the old content too long to copy", true, 1, 30000, false},
                          TRow{"another user's, printed", true, 1, RLIM_INFINITY, true}}) {
    SCOPED_TRACE(row.name);
    QTemporaryDir folder;
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    const QByteArray pdf = QFile::encodeName(folder.filePath("o.pdf"));
    const QByteArray other = QFile::encodeName(folder.filePath("autre.pdf"));
    {
      QFile file(QFile::decodeName(pdf));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(old);
    }
    ASSERT_EQ(::chmod(pdf.constData(), 0666), 0);
    if (!row.asNobody) {
      ASSERT_EQ(::link(pdf.constData(), other.constData()), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(pdf.constData(), &before), 0);
    Printer().SetOutputFileName(pdf.toStdString());
    const std::string message = ReportFromChild([&](std::string& report) {
      ASSERT_FALSE(row.asNobody && !BecomeNobody()) << "cannot become nobody";
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{row.limit, row.limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const std::vector<std::string> lines(row.lines, "Ligne");
      report = MessageOf([&] { PrintListing(Printer(), font_, lines, 1, true); });
    });
    EXPECT_EQ(message, row.prints ? "" : "Ne peut écrire le fichier " + pdf.toStdString() + kFull);
    struct stat after {};
    ASSERT_EQ(::stat(pdf.constData(), &after), 0) << "the file is gone";
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 0u);
    QStringList expected{"o.pdf"};
    if (!row.asNobody) expected.prepend("autre.pdf");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
    QFile file(QFile::decodeName(pdf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    if (row.prints) {
      EXPECT_EQ(ReadPdf(QFile::decodeName(pdf)).PageText(1), "Ligne");
    } else {
      EXPECT_EQ(file.readAll(), old);
    }
  }
}

TEST_F(PrintPdf, PrintDialogOffersTheWholeTextAndRemembersCopies) {
  platform::TPrintDialog dialog(nullptr);
  const std::string chosen = Path("chosen.pdf").toStdString();
  {
    TDialogDriver driver([&](QDialog& d) {
      auto& qt = static_cast<QPrintDialog&>(d);
      EXPECT_FALSE(qt.testOption(QAbstractPrintDialog::PrintPageRange));
      EXPECT_FALSE(qt.testOption(QAbstractPrintDialog::PrintSelection));
      EXPECT_FALSE(qt.testOption(QAbstractPrintDialog::PrintCurrentPage));
      EXPECT_TRUE(qt.testOption(QAbstractPrintDialog::PrintToFile));
      // Qt offers page ranges of its own where it has a print server: not here.
      EXPECT_TRUE(d.findChild<QWidget*>("gbPrintRange")->isHidden());
      // It opens on the selected printer, the PDF file, even beside print queues.
      auto* printers = d.findChild<QComboBox*>("printers");
      EXPECT_EQ(printers->currentIndex(), printers->count() - 1);
      EXPECT_EQ(d.findChild<QLineEdit*>("filename")->text(), Path("default.pdf"));
      // The two-sided choices, which Qt's French translation lacks, speak French too.
      EXPECT_EQ(d.findChild<QGroupBox*>("duplex")->title().toStdString(), "Impression recto verso");
      EXPECT_EQ(d.findChild<QAbstractButton*>("duplexLong")->text().toStdString(), "Reliure bord long");
      d.findChild<QSpinBox*>("copies")->setValue(3);
      d.findChild<QCheckBox*>("collate")->setChecked(false);
      d.findChild<QCheckBox*>("reverse")->setChecked(true);
      d.findChild<QLineEdit*>("filename")->setText(QString::fromStdString(chosen));
    }, true);
    ASSERT_TRUE(dialog.Execute());
  }
  EXPECT_EQ(dialog.Copies(), 3);
  EXPECT_FALSE(dialog.Collate());
  EXPECT_EQ(Printer().OutputFileName(), chosen);
  EXPECT_EQ(Printer().QtPrinter().pageOrder(), QPrinter::LastPageFirst);
  EXPECT_TRUE(Printer().ReversesPagesInJob());

  // Cancelled: the dialog showed the remembered copies, and nothing changes.
  {
    TDialogDriver driver([&](QDialog& d) {
      EXPECT_EQ(d.findChild<QSpinBox*>("copies")->value(), 3);
      EXPECT_FALSE(d.findChild<QCheckBox*>("collate")->isChecked());
      d.findChild<QLineEdit*>("filename")->setText(Path("ignored.pdf"));
    }, false);
    EXPECT_FALSE(dialog.Execute());
  }
  EXPECT_EQ(dialog.Copies(), 3);
  EXPECT_EQ(Printer().OutputFileName(), chosen);
}

// The print dialog's check of its output file never waits either: a FIFO (a
// neighbour's mkfifo in /tmp) or a device is refused there, naming the file
// and the cause, and the dialog stays open for another file.
TEST_F(PrintPdf, PrintDialogRefusesAnOutputThatIsNoRegularFile) {
  const std::string fifo = Path("liste.pdf").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  platform::TPrintDialog dialog(nullptr);
  std::vector<std::string> boxes;
  bool stayedOpen = false;
  TDeadline deadline("the print dialog's check of a FIFO");
  TDialogDriver driver([&](QDialog& d) {
    auto* printers = d.findChild<QComboBox*>("printers");
    printers->setCurrentIndex(printers->count() - 1);
    d.findChild<QLineEdit*>("filename")->setText(QString::fromStdString(fifo));
    platform::PushModalAnswer([&](QDialog& box) {  // the box that the button raises
      auto* message = qobject_cast<QMessageBox*>(&box);
      boxes.push_back(message ? message->text().toStdString() : "not a message box");
      return 1;  // OK
    });
    auto* buttons = d.findChild<QDialogButtonBox*>();
    for (QAbstractButton* b : buttons->buttons())
      if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) b->click();
    stayedOpen = d.isVisible();
  }, false);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(boxes, std::vector<std::string>{"Ne peut créer le fichier " + fifo + " : ce n'est pas un fichier ordinaire."});
}

// The "Propriétés" window that Qt builds for the chosen printer speaks French
// and shows the margins, the device's, without offering to change them.
TEST_F(PrintPdf, PropertiesWindowSpeaksFrench) {
  platform::TPrintDialog dialog(nullptr);
  QString title;
  QStringList tabs;
  TDialogDriver driver([&](QDialog& d) {
    WhenModal([&](QWidget* properties) {
      title = properties->windowTitle();
      auto* top = properties->findChild<QDoubleSpinBox*>("topMargin");
      ASSERT_NE(top, nullptr);
      EXPECT_FALSE(top->isEnabled());
      EXPECT_EQ(top->value(), 0);
      for (auto* tabWidget : properties->findChildren<QTabWidget*>())
        for (int i = 0; i < tabWidget->count(); ++i) tabs << tabWidget->tabText(i);
      static_cast<QDialog*>(properties)->reject();
    });
    d.findChild<QPushButton*>("properties")->click();  // returns once it is closed
  }, false);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(title.toStdString(), "Propriétés de l'imprimante");
  EXPECT_EQ(tabs.join(", ").toStdString(), "Page, Options de la tâche, Avancé");
}

// The PDF file the dialog proposes is the one this run last used, also when it
// opens on a print queue (where Qt would propose a print.pdf of its own).
TEST_F(PrintPdf, PrintDialogProposesTheLastFileUsed) {
  EXPECT_EQ(platform::TPrinter().LastOutputFileName(), platform::DefaultOutputFileName());
  const QPrinterInfo queue = QPrinterInfo::defaultPrinter();
  if (queue.isNull()) GTEST_SKIP() << "no print queue on this machine";
  QPrinter onQueue;
  onQueue.setPrinterName(queue.printerName());
  Printer().LoadSettings(onQueue);
  EXPECT_EQ(Printer().LastOutputFileName(), Path("default.pdf").toStdString());
  platform::TPrintDialog dialog(nullptr);
  TDialogDriver driver([&](QDialog& d) {
    auto* printers = d.findChild<QComboBox*>("printers");
    EXPECT_EQ(printers->currentText(), queue.printerName());
    printers->setCurrentIndex(printers->count() - 1);
    EXPECT_EQ(d.findChild<QLineEdit*>("filename")->text(), Path("default.pdf"));
  }, true);
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(Printer().OutputFileName(), Path("default.pdf").toStdString());
}

// Only where the machine has a print queue: the options that the print server
// applies (here pages per sheet, chosen under "Propriétés") reach the job.
TEST_F(PrintPdf, PrintServerOptionsChosenInTheDialogReachThePrinter) {
  const QPrinterInfo queue = QPrinterInfo::defaultPrinter();
  if (queue.isNull()) GTEST_SKIP() << "no print queue on this machine";
  // Qt's engine key for the print server's options.
  const auto serverOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

  platform::TPrintDialog dialog(nullptr);
  {
    TDialogDriver driver([&](QDialog& d) {
      auto* printers = d.findChild<QComboBox*>("printers");
      printers->setCurrentIndex(printers->findText(queue.printerName()));
      WhenModal([&d](QWidget* properties) {
        if (properties == &d) return ADD_FAILURE() << "the properties dialog did not open";
        auto* perSheet = properties->findChild<QComboBox*>("pagesPerSheetCombo");
        ASSERT_NE(perSheet, nullptr);
        perSheet->setCurrentIndex(1);  // 2 (2x1)
        static_cast<QDialog*>(properties)->accept();
      });
      d.findChild<QPushButton*>("properties")->click();  // returns once it is closed
    }, true);
    ASSERT_TRUE(dialog.Execute());
  }
  EXPECT_EQ(Printer().PrinterName(), queue.printerName().toStdString());
  const QStringList options = Printer().QtPrinter().printEngine()->property(serverOptions).toStringList();
  const qsizetype at = options.indexOf("number-up");
  ASSERT_GE(at, 0) << options.join(' ').toStdString();
  EXPECT_EQ(options.value(at + 1), "2");
}

// Only with a cups-pdf queue (.ci/print-queue, which CI runs the tests with): a
// job for a print queue asks the print server for its copies, which come out
// each whole, collated or not, as the dialog asked. The server's PDF keeps the
// words' places but not their letters, so the pages are told apart by their
// number of words.
TEST_F(PrintPdf, AQueuePrintsTheCopiesAsked) {
  const char* landing = std::getenv("SCRIVORA_QUEUE_PDF_DIR");
  const QPrinterInfo queue = QPrinterInfo::defaultPrinter();
  if (!landing || queue.isNull()) GTEST_SKIP() << "no cups-pdf queue (.ci/print-queue makes one)";
  const QDir dir(QString::fromLocal8Bit(landing));
  QPrinter onQueue;
  onQueue.setPrinterName(queue.printerName());
  Printer().LoadSettings(onQueue);
  ASSERT_FALSE(Printer().PrintsToFile());
  struct TCase {
    int copies;
    bool collate;
    std::vector<int> words;  // of each page: the listing's first page has 1, its second 2
  };
  for (const TCase& c : {TCase{3, true, {1, 2, 1, 2, 1, 2}}, TCase{2, false, {1, 1, 2, 2}},
                         TCase{1, true, {1, 2}}}) {
    SCOPED_TRACE(testing::Message() << c.copies << (c.collate ? " collated" : " uncollated"));
    const QStringList before = dir.entryList({"*.pdf"}, QDir::Files);
    PrintListing(Printer(), font_, {"Un\fDeux Trois"}, c.copies, c.collate);
    // The job is done once the queue holds nothing and its file is there.
    QString landed;
    QElapsedTimer clock;
    clock.start();
    while (landed.isEmpty() && clock.elapsed() < 60000) {
      QProcess lpstat;
      lpstat.start("lpstat", {"-o", queue.printerName()});
      lpstat.waitForFinished();
      if (lpstat.readAllStandardOutput().trimmed().isEmpty())
        for (const QString& name : dir.entryList({"*.pdf"}, QDir::Files))
          if (!before.contains(name)) landed = dir.filePath(name);
      if (landed.isEmpty()) QThread::msleep(100);
    }
    ASSERT_FALSE(landed.isEmpty()) << "no PDF file from the queue in " << landing << " after 60 s";
    ASSERT_TRUE(QFile::copy(landed, Path("queue.pdf")));
    QFile::remove(Path("queue.pdf.html"));
    const TPdf pdf = ReadPdf(Path("queue.pdf"));
    QFile::remove(Path("queue.pdf"));
    std::vector<int> words(pdf.pages, 0);
    for (const TWord& w : pdf.words) ++words.at(w.page - 1);
    EXPECT_EQ(words, c.words);
  }
}

// Scripted: the dialog's printer is what a user's choices in it would change.
TEST_F(PrintPdf, SetupDialogChangesThePrinterOnlyWhenConfirmed) {
  platform::TPrinterSetupDialog dialog(nullptr);
  Printer().SetOutputFileName(Path("setup.pdf").toStdString());
  for (bool confirm : {false, true}) {
    platform::PushModalAnswer([confirm](QDialog& d) {
      static_cast<QPrintDialog&>(d).printer()->setPageOrientation(QPageLayout::Landscape);
      return int(confirm ? QDialog::Accepted : QDialog::Rejected);
    });
    EXPECT_EQ(dialog.Execute(), confirm);
    EXPECT_EQ(Printer().QtPrinter().pageLayout().orientation(),
              confirm ? QPageLayout::Landscape : QPageLayout::Portrait);
  }
  EXPECT_GT(Printer().PageWidth(), Printer().PageHeight());
  const TPdf pdf = Print("landscape.pdf", {"Paysage"});
  EXPECT_GT(pdf.width, pdf.height);
  Printer().QtPrinter().setPageOrientation(QPageLayout::Portrait);
}

TEST_F(PrintPdf, SetupDialogIsASetupOnly) {
  Printer().SetOutputFileName(Path("real.pdf").toStdString());
  platform::TPrinterSetupDialog setup(nullptr);
  TDialogDriver driver([](QDialog& d) {
    auto* box = d.findChild<QDialogButtonBox*>();
    QStringList shown;
    for (QAbstractButton* b : box->buttons())
      if (b->isVisible()) shown << b->text();
    // Confirm and cancel only: the copies' options belong to the print dialog.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.front().toStdString(), "OK");
  }, true);
  EXPECT_TRUE(setup.Execute());
  EXPECT_EQ(driver.title.toStdString(), "Configuration de l'impression");
  EXPECT_EQ(Printer().OutputFileName(), Path("real.pdf").toStdString());
}

}  // namespace
