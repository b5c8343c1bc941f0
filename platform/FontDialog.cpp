#include "FontDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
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
// The font the chooser opens on: the family that `font`'s name really resolves to
// on this system (a name such as "Arial" is not in the chooser's list, its
// substitute is), at its size in points, with its style.
QFont ChooserFont(const TFont& font) {
  QFont wanted = font.ToQFont();
  wanted.setPointSizeF(font.PointSizeF());  // in place of the pixels shown at 96 ppi
  const TFontStyles style = font.Style();
  QFont resolved = wanted;
  const QString family = QFontInfo(wanted).family();
  resolved.setFamily(family);
  // By the family's own style name: the chooser matches the style by its name,
  // which a translation gives differently from the family's list.
  for (const QString& name : QFontDatabase::styles(family))
    if (QFontDatabase::bold(family, name) == style.bold &&
        QFontDatabase::italic(family, name) == style.italic) {
      resolved.setStyleName(name);
      break;
    }
  return resolved;
}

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
  // Still a dialog: Enter and Escape accept or reject it, and so the whole dialog,
  // rather than hiding it inside its host.
  QObject::connect(chooser, &QDialog::finished, &dialog, &QDialog::done);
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
