// One measurement in a process of its own: the editor (as the program starts
// it) or the bare Qt window, a text of N MB of 60-character lines pasted into
// it, then its memory once idle and the latency of keys typed in the middle of
// that text, each until painted. Prints one line of figures (measure.sh reads it).
//   memory_probe scrivora|bare MEGABYTES [KEYS]
// KEYS keystrokes are timed (default 400); under callgrind, only TypeKeys is
// worth collecting (--collect-atstart=no --toggle-collect=TypeKeys*).
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/startup/BareWindow.h"
#include "main/StartUp.h"
#include "edit/Edit.h"
#include "platform/forms/QtStart.h"

namespace {

// `bytes` of text in lines of 60 characters and a "\n", as another program
// puts it on the clipboard: words of French prose, no two lines alike.
QString PastedText(long long bytes) {
  static const char* const kWords[] = {"le", "texte", "d\xE9" "j\xE0", "enregistr\xE9", "une", "ligne",
                                       "fen\xEAtre", "proc\xE9" "dure", "begin", "end;", "var",
                                       "Compteur", "r\xE9sultat", "et", "pour", "chaque"};
  std::string text;
  text.reserve(static_cast<std::size_t>(bytes) + 64);
  unsigned seed = 1;
  while (static_cast<long long>(text.size()) < bytes) {
    std::string line;
    while (line.size() < 60) {
      seed = seed * 1103515245u + 12345u;
      if (!line.empty()) line += ' ';
      line += kWords[(seed >> 16) % std::size(kWords)];
    }
    line.resize(60);
    text += line + "\n";
  }
  text.resize(static_cast<std::size_t>(bytes));
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Lets the event loop run for `ms` milliseconds (timers, posted events, paints).
void Settle(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::sendPostedEvents();
  }
}

long long SmapsRollupKb(const char* field) {
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(rollup, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
      return std::atoll(line.c_str() + n + 1);
  return -1;
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// Types `keys` keystrokes into `editor` as a user's reach it (the shortcut
// override first, then the press and the release), a letter then Backspace so
// that the text keeps its size, each until the window has painted it; returns
// the median microseconds of one.
[[gnu::noinline]] double TypeKeys(QWidget* editor, int keys) {
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(keys));
  for (int i = 0; i < keys; ++i) {
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(editor, i % 2 == 0 ? Qt::Key_A : Qt::Key_Backspace);
    QApplication::processEvents();
    micros.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
  }
  return micros.empty() ? 0 : Median(micros);
}

struct TProbe {
  const char* program;
  long long bytes;
  int keys;
};

// Pastes the text, waits until idle, reads the memory, types the keys in the
// middle of the text and prints the figures. `paste` pastes the clipboard,
// `caretToMiddle` puts the caret in the middle of the text, `lines` counts
// the lines the status pane would show (-1: none shown).
void Measure(const TProbe& probe, QWidget* editor, const std::function<void()>& paste,
             const std::function<void()>& caretToMiddle, const std::function<int()>& lines) {
  Settle(300);
  const long long pssBefore = SmapsRollupKb("Pss");
  QElapsedTimer clock;
  clock.start();
  QApplication::clipboard()->setText(PastedText(probe.bytes));
  paste();
  QApplication::processEvents();
  const double pasteMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  // The text now lives in the editor alone, as when another program owns the clipboard.
  QApplication::clipboard()->clear();
  Settle(500);
  const long long pss = SmapsRollupKb("Pss");
  const long long anon = SmapsRollupKb("Pss_Anon");
  const long long rss = SmapsRollupKb("Rss");
  // In use from the heap, the large blocks that malloc maps apart included.
  const struct mallinfo2 info = mallinfo2();
  const long long heap = static_cast<long long>((info.uordblks + info.hblkhd) / 1024);
  caretToMiddle();
  Settle(100);
  const double keyUs = TypeKeys(editor, probe.keys);
  std::printf("program=%s bytes=%lld pss_start_kb=%lld pss_kb=%lld anon_kb=%lld rss_kb=%lld heap_kb=%lld "
              "paste_ms=%.1f key_us=%.1f lines=%d\n",
              probe.program, probe.bytes, pssBefore, pss, anon, rss, heap, pasteMs, keyUs, lines());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "scrivora") != 0 && std::strcmp(argv[1], "bare") != 0)) {
    std::fprintf(stderr, "usage: %s scrivora|bare MEGABYTES [KEYS]\n", argv[0]);
    return 2;
  }
  // Without a display, Qt's offscreen platform.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const TProbe probe{argv[1], static_cast<long long>(std::atof(argv[2]) * 1024 * 1024),
                     argc > 3 ? std::atoi(argv[3]) : 400};

  if (std::strcmp(probe.program, "bare") == 0) {
    QApplication app(argc, argv);
    QMainWindow window;
    QPlainTextEdit* editor = BuildBareWindow(window);
    window.show();
    editor->setFocus();
    QTimer::singleShot(0, [&] {
      Measure(probe, editor, [&] { editor->paste(); },
              [&] {
                QTextCursor cursor(editor->document());
                cursor.setPosition(editor->document()->characterCount() / 2);
                editor->setTextCursor(cursor);
              },
              [] { return -1; });
      std::_Exit(0);
    });
    return app.exec();
  }

  // The program's own start-up; the measurement runs once its loop runs.
  platform::TQtStart qt(argv[0]);
  QTimer::singleShot(0, [&] {
    platform::TMemo& memo = *FrmEdit->MmoEdit;
    Measure(probe, memo.Editor(), [&] { memo.PasteFromClipboard(); },
            [&] { memo.SetSelStart(memo.GetTextLen() / 2); }, [&] { return memo.Lines().Count(); });
    std::_Exit(0);
  });
  return RunScrivora();
}
