#include "print/PrintText.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/printer/Printer.h"
#include "print/PrintLayout.h"

namespace {

struct TDrawnRun {
  double x;
  double y;
  std::string text;
};
using TPage = std::vector<TDrawnRun>;

// Lays the listing out with the printer's metrics and keeps the pages, so that
// the copies of a job can be printed in either order without laying out again.
class TPageRecorder : public TDrawingSurface {
 public:
  explicit TPageRecorder(platform::TPrinter& printer) : printer_(printer), pages_(1) {}

  double PageWidth() override { return printer_.PageWidth(); }
  double PageHeight() override { return printer_.PageHeight(); }
  double TextWidth(std::string_view run) override { return printer_.Canvas().TextWidth(run); }
  double CharHeight() override { return printer_.Canvas().TextHeight(); }
  double AverageCharWidth() override { return printer_.Canvas().AverageCharWidth(); }
  void DrawText(double x, double y, std::string_view run) override {
    pages_.back().push_back({x, y, std::string(run)});
  }
  void NewPage() override { pages_.emplace_back(); }
  void EndDocument() override {}

  const std::vector<TPage>& Pages() const { return pages_; }

 private:
  platform::TPrinter& printer_;
  std::vector<TPage> pages_;
};

// Prints `page`, after ending the page before it unless it is the job's first.
void PrintPage(platform::TPrinter& printer, const TPage& page, bool first) {
  if (!first) printer.NewPage();
  for (const TDrawnRun& run : page) printer.Canvas().TextOut(run.x, run.y, run.text);
}

}  // namespace

void PrintListing(platform::TPrinter& printer, const platform::TFont& font,
                  const std::vector<std::string>& lines, int copies, bool collate) {
  if (copies < 1) copies = 1;
  const bool systemCopies = printer.MakesCopies();
  printer.SetCopies(systemCopies ? copies : 1, collate);
  const int ownCopies = systemCopies ? 1 : copies;

  printer.BeginDoc();
  try {
    printer.Canvas().SetFont(font);
    TPageRecorder recorder(printer);
    TPrinterTextChannel channel(recorder);
    for (const std::string& line : lines) channel.WriteLine(line);
    channel.Close();

    // The pages in the order they come out: each copy whole, or each page's
    // copies together; last page first when a PDF file is to be read from the top
    // of a reversed stack (a print queue reverses the job itself).
    const std::vector<TPage>& pages = recorder.Pages();
    std::vector<const TPage*> order;
    if (collate) {
      for (int copy = 0; copy < ownCopies; ++copy)
        for (const TPage& page : pages) order.push_back(&page);
    } else {
      for (const TPage& page : pages)
        for (int copy = 0; copy < ownCopies; ++copy) order.push_back(&page);
    }
    if (printer.ReversesPagesInJob()) std::reverse(order.begin(), order.end());
    bool first = true;
    for (const TPage* page : order) PrintPage(printer, *page, std::exchange(first, false));
    printer.EndDoc();
  } catch (...) {
    // The next print command must find the printer idle.
    printer.Abort();
    throw;
  }
}
