// The embedded pictures: the icon and every glyph at the paths and sizes the forms rely on.
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

struct GlyphCase {
  const char* file;
  int side;     // each of the two images is side x side pixels
  int colours;  // palette size: 16 for 4-bit bitmaps, 256 for 8-bit ones
};

const GlyphCase kGlyphs[] = {
    {"nouveau.bmp", 16, 16},  {"ouvrir.bmp", 16, 16},   {"sauver.bmp", 16, 16},
    {"imprime.bmp", 16, 16},  {"couper.bmp", 16, 16},   {"copier.bmp", 16, 16},
    {"coller.bmp", 16, 16},   {"cherche.bmp", 20, 16},  {"remplace.bmp", 20, 16},
    {"suivant.bmp", 20, 16},  {"about.bmp", 20, 256},   {"config.bmp", 16, 16},
    {"quitter.bmp", 16, 16},  {"ok.bmp", 18, 256},      {"annuler.bmp", 18, 256},
    {"setup.bmp", 16, 16},    {"police.bmp", 16, 16},
};

QString GlyphPath(const char* file) { return QStringLiteral(":/glyphs/") + QLatin1String(file); }

// Number of pixels of image's square half `half` (0 or 1) whose colour is not `transparent`.
int VisiblePixels(const QImage& image, int half, QRgb transparent) {
  const int side = image.height();
  int count = 0;
  for (int y = 0; y < side; ++y)
    for (int x = half * side; x < (half + 1) * side; ++x)
      if (image.pixel(x, y) != transparent) ++count;
  return count;
}

TEST(Resources, PixmapOfAGlyphLoadsFromTheLinkedLibrary) {
  QPixmap pixmap(GlyphPath("nouveau.bmp"));
  ASSERT_FALSE(pixmap.isNull());
  EXPECT_EQ(pixmap.size(), QSize(32, 16));
}

TEST(Resources, EveryGlyphIsTwoSquareImagesOfItsSizeAndDepth) {
  for (const GlyphCase& glyph : kGlyphs) {
    SCOPED_TRACE(glyph.file);
    QImage image(GlyphPath(glyph.file));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(2 * glyph.side, glyph.side));
    EXPECT_EQ(image.colorCount(), glyph.colours);
  }
}

// A button masks the bottom-left pixel's colour: both images must share that background,
// show a drawing on it, and the disabled image must not repeat the normal one.
TEST(Resources, EveryGlyphHasATransparentBackgroundAndADistinctDisabledImage) {
  for (const GlyphCase& glyph : kGlyphs) {
    SCOPED_TRACE(glyph.file);
    QImage image = QImage(GlyphPath(glyph.file)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    const int side = image.height();
    const QRgb transparent = image.pixel(0, side - 1);
    EXPECT_EQ(image.pixel(side, side - 1), transparent);
    for (int half : {0, 1}) {
      const int visible = VisiblePixels(image, half, transparent);
      EXPECT_GT(visible, side * side / 10) << "image " << half << " is nearly empty";
      EXPECT_LT(visible, side * side * 9 / 10) << "image " << half << " is nearly a block";
    }
    EXPECT_NE(image.copy(0, 0, side, side), image.copy(side, 0, side, side));
  }
}

TEST(Resources, IconIsOne32PixelImageWithATransparentSurround) {
  QFile file(QStringLiteral(":/scrivora.ico"));
  EXPECT_EQ(file.size(), 766);
  QImage image(QStringLiteral(":/scrivora.ico"));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(32, 32));
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(31, 31)), 0);
  EXPECT_EQ(qAlpha(image.pixel(10, 16)), 255);
  EXPECT_FALSE(QIcon(QStringLiteral(":/scrivora.ico")).isNull());
}

}  // namespace
