#pragma once
// From-scratch readings of a memo's document, to check its caches against.
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <string>
#include <vector>

#include "platform/widgets/Memo.h"
#include "platform/widgets/QtText.h"

// The document's text as bytes, converted from scratch block by block.
inline std::string DocumentBytes(const platform::TMemo& memo) {
  std::string out;
  const QTextDocument* doc = memo.Editor()->document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    if (b != doc->begin()) out += "\r\n";
    out += platform::BytesFromQ(b.text());
  }
  return out;
}

// Display lines counted from scratch: every block laid out anew.
inline int LinesFromScratch(const platform::TMemo& memo) {
  const QTextDocument* doc = memo.Editor()->document();
  auto* layout = static_cast<QPlainTextDocumentLayout*>(doc->documentLayout());
  int lines = 0;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    b.layout()->clearLayout();
    layout->ensureBlockLayout(b);
    lines += b.layout()->lineCount();
  }
  return lines - (doc->lastBlock().length() == 1 ? 1 : 0);
}

// Display lines from scratch, as text: each block laid out anew by Qt's own
// layout of the document, its lines' bytes; the final empty line left out.
inline std::vector<std::string> PiecesFromScratch(const platform::TMemo& memo) {
  const QTextDocument* doc = memo.Editor()->document();
  auto* layout = static_cast<QPlainTextDocumentLayout*>(doc->documentLayout());
  std::vector<std::string> pieces;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    b.layout()->clearLayout();
    layout->ensureBlockLayout(b);
    const QString text = b.text();
    for (int i = 0; i < b.layout()->lineCount(); ++i) {
      const QTextLine line = b.layout()->lineAt(i);
      pieces.push_back(platform::BytesFromQ(text.mid(line.textStart(), line.textLength())));
    }
  }
  if (doc->lastBlock().length() == 1) pieces.pop_back();
  return pieces;
}
