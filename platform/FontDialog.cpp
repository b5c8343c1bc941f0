#include "FontDialog.h"

#include <cstdlib>
#include <memory>
#include <tuple>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "Error.h"
#include "Modal.h"
#include "QtText.h"

namespace platform {

TFontDialog::TFontDialog(TForm* owner) : TComponent(owner) {
  font_.SetName("System");
  font_.SetHeight(-13);
}

void TFontDialog::SetProperty(const std::string& property, const TValue& value) {
  if (font_.SetProperty(property, value)) return;
  if (property == "MinFontSize") minSize_ = value.AsInt();
  else if (property == "MaxFontSize") maxSize_ = value.AsInt();
  else TComponent::SetProperty(property, value);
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

// Qt's chooser keeps the style across a change of typeface by its name alone and
// otherwise takes the family's first face, an oblique or light one for some:
// select the face closest to the one last chosen instead.
void KeepStyleAcrossFamilies(QFontDialog* chooser, const TFaceLook& requested) {
  QListView* styleList = chooser->findChildren<QListView*>().value(1);  // family, style, size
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

// The chooser is a dialog of its own: Enter that one of its fields leaves
// unhandled (the size field, the size list, the effects) reaches it and is
// dropped there, its OK button being hidden. Accept it instead, which closes the
// whole dialog.
class TEnterAccepts : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
      if (enter && mods == Qt::NoModifier) {
        static_cast<QDialog*>(watched)->accept();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

TFontStyles StylesOf(const QFont& font) {
  return {font.bold(), font.italic(), font.underline(), font.strikeOut()};
}
}  // namespace

bool TFontDialog::Execute() {
  QDialog dialog(DialogParent());
  dialog.setWindowTitle(QStringLiteral("Police"));
  auto* layout = new QVBoxLayout(&dialog);
  // Qt's font chooser, embedded, with the colour row it lacks added below it.
  auto* chooser = new QFontDialog(&dialog);
  chooser->setObjectName("fontChooser");
  chooser->setWindowFlags(Qt::Widget);
  chooser->setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::NoButtons);
  chooser->setCurrentFont(ChooserFont(font_));
  // What the chooser shows before the user touches it, to tell what was changed.
  const QFont offered = chooser->currentFont();
  KeepStyleAcrossFamilies(chooser, Requested(font_));
  // Still a dialog: Enter and Escape accept or reject it, and so the whole dialog,
  // rather than hiding it inside its host.
  QObject::connect(chooser, &QDialog::finished, &dialog, &QDialog::done);
  chooser->installEventFilter(new TEnterAccepts(chooser));
  layout->addWidget(chooser);

  auto* colorRow = new QHBoxLayout;
  auto* colorLabel = new QLabel(QStringLiteral("&Couleur :"), &dialog);
  auto* colors = new QComboBox(&dialog);
  colors->setObjectName("colorBox");
  colorLabel->setBuddy(colors);
  for (const TNamedColor& c : BasicColors()) {
    QPixmap swatch(16, 16);
    swatch.fill(QColorFromBgr(c.value));
    QPainter(&swatch).drawRect(0, 0, 15, 15);
    colors->addItem(QIcon(swatch), QString::fromUtf8(c.name), QVariant::fromValue<uint>(c.value));
  }
  int current = colors->findData(QVariant::fromValue<uint>(font_.Color()));
  colors->setCurrentIndex(current < 0 ? 0 : current);
  const int offeredColor = colors->currentIndex();
  colorRow->addWidget(colorLabel);
  colorRow->addWidget(colors, 1);
  layout->addLayout(colorRow);

  auto* buttons = new QDialogButtonBox(&dialog);
  // The default button, so that Enter confirms from the colour row too.
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);

  if (ExecModal(dialog) != QDialog::Accepted) return false;
  // Only what the user changed: an untouched typeface keeps its own name (the
  // chooser shows its substitute) and an untouched size its exact points.
  const QFont chosen = chooser->currentFont();
  if (chosen.family() != offered.family()) font_.SetName(U(chosen.family()));
  if (chosen.pointSize() != offered.pointSize()) {
    int points = chosen.pointSize();
    if (minSize_ > 0 && points < minSize_) points = minSize_;
    if (maxSize_ > 0 && points > maxSize_) points = maxSize_;
    font_.SetSize(points);
  }
  if (StylesOf(chosen) != StylesOf(offered)) font_.SetStyle(StylesOf(chosen));
  // A colour outside the basic 16 stays unless another one is picked.
  if (colors->currentIndex() != offeredColor) font_.SetColor(colors->currentData().toUInt());
  return true;
}

}  // namespace platform
