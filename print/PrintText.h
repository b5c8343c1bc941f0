#pragma once
// The print job of the print command: the text's lines laid out by the printer
// text channel and printed on the selected printer.
#include <string>
#include <vector>

namespace platform {
class TFont;
class TPrinter;
}  // namespace platform

// Prints `lines` (Windows-1252, each followed by a line break) as one job on
// `printer` in `font`, `copies` times, collated or not. A print queue makes the
// copies itself; for a PDF file each copy is laid out in the job, starting on a
// new page. Pages come out last first when the printer is set to reverse order.
// Throws EError("Impression en cours") while a job is open and
// EError("Imprimante sélectionnée incorrecte") when the printer cannot be
// opened, and EError("Ne peut écrire le fichier %s", with " : espace disque
// insuffisant" when space ran out) when the PDF file could not be wholly
// written; any failure after the job started aborts the job and is rethrown.
void PrintListing(platform::TPrinter& printer, const platform::TFont& font,
                  const std::vector<std::string>& lines, int copies, bool collate);
