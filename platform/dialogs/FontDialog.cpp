#include "platform/dialogs/FontDialog.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <tuple>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "platform/core/Error.h"
#include "platform/dialogs/Modal.h"
#include "platform/widgets/QtText.h"

namespace platform {

TFontDialog::TFontDialog(TOwnerForm* owner) : TComponent(owner) {
  font_.SetName("System");
  font_.SetHeight(-13);
}

void TFontDialog::SetProperty(const std::string& property, const TValue& value) {
  static const TPropertyTable<TFontDialog> table{
      SCRIVORA_TFONTDIALOG(SCRIVORA_SETTER, SCRIVORA_IGNORED, SCRIVORA_NO_ENTRY)};
  if (!font_.SetProperty(property, value) && !table.Apply(*this, property, value))
    TComponent::SetProperty(property, value);
}

namespace {
// How a face of a family looks: what is kept of the style chosen last when the
// typeface changes, and what a font's own style asks for.
struct TFaceLook {
  int weight = QFont::Normal;
  bool italic = false;  // italic and oblique alike
  int width = 0;        // below 0 narrower, above 0 wider than the plain width
};

// From the face's name: the font database gives no stretch for installed faces.
int WidthOf(const QString& style) {
  for (const char* narrow : {"condensed", "narrow", "compressed"})
    if (style.contains(QLatin1String(narrow), Qt::CaseInsensitive)) return -1;
  for (const char* wide : {"expanded", "extended", "wide"})
    if (style.contains(QLatin1String(wide), Qt::CaseInsensitive)) return 1;
  return 0;
}

TFaceLook LookOf(const QString& family, const QString& style) {
  // QFontDatabase::italic() is false for an oblique face; the face's font says so.
  const QFont face = QFontDatabase::font(family, style, 12);
  return {face.weight(), face.italic(), WidthOf(style)};
}

// The family's face closest to `wanted`: same slant first, then the nearest weight
// (on a tie the heavier one from normal up, the lighter one below), then the same
// width, then a plain name ("Book" rather than another face of the same look).
QString ClosestStyle(const QString& family, const TFaceLook& wanted) {
  static const QStringList plainNames = {"Regular", "Book", "Normal", "Roman", "Medium", "Plain"};
  QString best;
  std::tuple<bool, int, bool, int, bool, qsizetype> bestScore;
  for (const QString& style : QFontDatabase::styles(family)) {
    const TFaceLook look = LookOf(family, style);
    const auto score = std::make_tuple(
        look.italic != wanted.italic, std::abs(look.weight - wanted.weight),
        wanted.weight >= QFont::Normal ? look.weight < wanted.weight : look.weight > wanted.weight,
        std::abs(look.width - wanted.width), !plainNames.contains(style, Qt::CaseInsensitive),
        style.split(' ', Qt::SkipEmptyParts).size());
    if (best.isEmpty() || score < bestScore) {
      best = style;
      bestScore = score;
    }
  }
  return best;
}

TFaceLook Requested(const TFont& font) {
  return {font.Style().bold ? QFont::Bold : QFont::Normal, font.Style().italic, 0};
}

// The font the chooser opens on: the family that `font`'s name really resolves to
// on this system (a name such as "Arial" is not in the chooser's list, its
// substitute is), at its size in points, with its style.
QFont ChooserFont(const TFont& font) {
  QFont wanted = font.ToQFont();
  wanted.setPointSizeF(font.PointSizeF());  // in place of the pixels shown at 96 ppi
  QFont resolved = wanted;
  const QString family = QFontInfo(wanted).family();
  resolved.setFamily(family);
  // By the family's own style name: the chooser matches the style by its name,
  // which a translation gives differently from the family's list.
  const QString style = ClosestStyle(family, Requested(font));
  if (!style.isEmpty()) resolved.setStyleName(style);
  return resolved;
}

// The chooser's lists (typeface, face, size) are its direct list children in
// that order; the typeface's and the face's fields hand their focus to their
// list, and the size field is the one the user types in.
struct TChooserParts {
  QListView* lists[3] = {};
  QLineEdit* fields[3] = {};
};

TChooserParts PartsOf(QFontDialog& chooser) {
  TChooserParts parts;
  const QList<QListView*> lists = chooser.findChildren<QListView*>(Qt::FindDirectChildrenOnly);
  for (int i = 0; i < 3 && i < lists.size(); ++i) parts.lists[i] = lists[i];
  for (QLineEdit* field : chooser.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
    if (!field->isReadOnly()) parts.fields[2] = field;
    for (int i = 0; i < 2; ++i)
      if (parts.lists[i] && field->focusProxy() == parts.lists[i]) parts.fields[i] = field;
  }
  return parts;
}

// Qt's chooser keeps the style across a change of typeface by its name alone and
// otherwise takes the family's first face, an oblique or light one for some:
// select the face closest to the one last chosen instead.
void KeepStyleAcrossFamilies(QFontDialog* chooser, const TFaceLook& requested) {
  QListView* styleList = PartsOf(*chooser).lists[1];
  if (!styleList) return;
  struct TShown {
    QString family, style;
    TFaceLook wanted;
    bool picking = false;
  };
  auto shown = std::make_shared<TShown>();
  shown->family = chooser->currentFont().family();
  shown->style = chooser->currentFont().styleName();
  shown->wanted = requested;
  QObject::connect(chooser, &QFontDialog::currentFontChanged, styleList, [=](const QFont& font) {
    if (shown->picking) return;
    if (font.family() == shown->family) {
      // The user's own choice of face (a change of size or effects keeps it).
      if (font.styleName() != shown->style) {
        shown->style = font.styleName();
        shown->wanted = LookOf(shown->family, shown->style);
      }
      return;
    }
    // Another typeface; the last chosen look stays wanted even where it is missing.
    shown->family = font.family();
    shown->style = ClosestStyle(shown->family, shown->wanted);
    QAbstractItemModel* rows = styleList->model();
    const QModelIndexList found =
        rows->match(rows->index(0, 0), Qt::DisplayRole, shown->style, 1, Qt::MatchExactly);
    if (found.isEmpty()) return;
    shown->picking = true;
    styleList->setCurrentIndex(found.first());
    shown->picking = false;
  });
}

// Qt names only the size field, by its label: a screen reader would announce
// the others as bare fields and lists. The names are the labels' own words.
void NameFields(QFontDialog& chooser) {
  static const char* const fieldNames[] = {"Police", "Style de police", "Taille"};
  static const char* const listNames[] = {"Polices", "Styles de police", "Tailles"};
  const TChooserParts parts = PartsOf(chooser);
  for (int i = 0; i < 3; ++i) {
    if (parts.fields[i]) parts.fields[i]->setAccessibleName(QString::fromUtf8(fieldNames[i]));
    if (parts.lists[i]) parts.lists[i]->setAccessibleName(QString::fromUtf8(listNames[i]));
  }
  if (auto* sample = chooser.findChild<QLineEdit*>("qt_fontDialog_sampleEdit"))
    sample->setAccessibleName(QStringLiteral("Exemple"));
  // The boxes are named by their labels (NameBoxesByTheirLabels).
}

// Qt's size field takes the focus from a click only: Tab went from the face
// list to the size list, and a size the list lacks (13) could not be typed
// without a mouse. The field is a stop of its own, before its list.
void MakeSizeFieldATabStop(QFontDialog& chooser) {
  const TChooserParts parts = PartsOf(chooser);
  QLineEdit* size = parts.fields[2];
  if (!size || !parts.lists[1] || !parts.lists[2]) return;
  size->setFocusPolicy(Qt::StrongFocus);
  QWidget::setTabOrder(parts.lists[1], size);
  QWidget::setTabOrder(size, parts.lists[2]);
}

// Puts the colour label and box in the chooser's left column where its buttons
// were, the sample beside them, and the buttons below after the chooser's own
// margin: every row starts on the same edge. Returns the chooser's button box.
QDialogButtonBox* PlaceColorRows(QFontDialog& chooser, QLabel* label, QComboBox* box) {
  auto* grid = qobject_cast<QGridLayout*>(chooser.layout());
  auto* buttons = chooser.findChild<QDialogButtonBox*>();
  if (!grid || !buttons) throw EError("Mise en page inconnue du choix de police");
  int top, column, rows, columns;
  grid->getItemPosition(grid->indexOf(buttons), &top, &column, &rows, &columns);
  const int margin = top > 0 ? grid->rowMinimumHeight(top - 1) : 0;
  grid->removeWidget(buttons);
  label->setIndent(2);  // as the chooser's own labels
  grid->addWidget(label, top, 0);
  grid->setRowMinimumHeight(top + 1, 2);  // as between the writing system's label and box
  grid->addWidget(box, top + 2, 0);
  grid->setRowMinimumHeight(top + 3, margin);
  grid->addWidget(buttons, top + 4, 0, 1, columns);
  if (auto* sampleEdit = chooser.findChild<QLineEdit*>("qt_fontDialog_sampleEdit")) {
    QWidget* sample = sampleEdit->parentWidget();
    const int at = grid->indexOf(sample);
    if (at >= 0) {
      int row, col, rowSpan, colSpan;
      grid->getItemPosition(at, &row, &col, &rowSpan, &colSpan);
      grid->removeWidget(sample);
      grid->addWidget(sample, row, col, top + 3 - row, colSpan);
    }
  }
  return buttons;
}

// A colour's swatch for the colour list, framed so that it shows on the list's
// own background, light or dark.
QIcon Swatch(const QColor& fill, const QColor& frame) {
  QPixmap swatch(16, 16);
  swatch.fill(fill);
  QPainter painter(&swatch);
  painter.setPen(frame);
  painter.drawRect(0, 0, 15, 15);
  return QIcon(swatch);
}

TFontStyles StylesOf(const QFont& font) {
  return {font.bold(), font.italic(), font.underline(), font.strikeOut()};
}
}  // namespace

bool TFontDialog::Execute() {
  // Qt's font chooser is the dialog itself, with the colour rows it lacks added
  // to its grid: one window for a screen reader, every row on the same margins.
  QFontDialog dialog(DialogParent());
  dialog.setOptions(QFontDialog::DontUseNativeDialog);
  dialog.setWindowTitle(QStringLiteral("Police"));
  // Its grip sits over the buttons' corner; the frame resizes the window.
  dialog.setSizeGripEnabled(false);
  dialog.setCurrentFont(ChooserFont(font_));
  // What the chooser shows before the user touches it, to tell what was changed.
  const QFont offered = dialog.currentFont();
  KeepStyleAcrossFamilies(&dialog, Requested(font_));
  NameFields(dialog);
  MakeSizeFieldATabStop(dialog);

  // Above its box, as the chooser's own labels.
  auto* colorLabel = new QLabel(QStringLiteral("&Couleur"), &dialog);
  auto* colors = new QComboBox(&dialog);
  colors->setObjectName("colorBox");
  colorLabel->setBuddy(colors);
  // The theme's text colour first, shown as the editor shows it: it is no black.
  const QPalette shown = QApplication::palette("QPlainTextEdit");
  const QColor frame = colors->palette().color(QPalette::Text);
  colors->addItem(Swatch(shown.color(QPalette::Text), frame), QStringLiteral("Couleur du thème"),
                  QVariant::fromValue<uint>(kWindowTextColor));
  for (const TNamedColor& c : kBasicColors)
    colors->addItem(Swatch(QColorFromBgr(c.value), frame), QString::fromUtf8(c.name),
                    QVariant::fromValue<uint>(c.value));
  int current = colors->findData(QVariant::fromValue<uint>(font_.Color()));
  colors->setCurrentIndex(current < 0 ? 0 : current);
  const int offeredColor = colors->currentIndex();
  // The sample in the colour chosen, as the editor will show it.
  if (auto* sample = dialog.findChild<QLineEdit*>("qt_fontDialog_sampleEdit")) {
    auto showColor = [colors, sample] {
      ShowTextColor(*sample, colors->currentData().toUInt(), {QPalette::Text});
    };
    QObject::connect(colors, &QComboBox::currentIndexChanged, sample, showColor);
    showColor();
  }
  QDialogButtonBox* buttons = PlaceColorRows(dialog, colorLabel, colors);
  buttons->clear();
  // The default button, so that Enter confirms from every field.
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
  // Qt's fixed first height leaves the lists a few rows once the colour rows are in.
  dialog.resize(dialog.width(), std::max(dialog.height(), dialog.sizeHint().height()));

  if (ExecModal(dialog) != QDialog::Accepted) return false;
  // Only what the user changed: an untouched typeface keeps its own name (the
  // chooser shows its substitute) and an untouched size its exact points.
  const QFont chosen = dialog.currentFont();
  if (chosen.family() != offered.family()) font_.SetName(U(chosen.family()));
  if (chosen.pointSize() != offered.pointSize()) {
    int points = chosen.pointSize();
    if (minSize_ > 0 && points < minSize_) points = minSize_;
    if (maxSize_ > 0 && points > maxSize_) points = maxSize_;
    font_.SetSize(points);
  }
  if (StylesOf(chosen) != StylesOf(offered)) font_.SetStyle(StylesOf(chosen));
  // A colour outside the list stays unless another one is picked.
  if (colors->currentIndex() != offeredColor) font_.SetColor(colors->currentData().toUInt());
  return true;
}

}  // namespace platform
