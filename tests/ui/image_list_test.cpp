/*
 * Exercises TexImageList, which picks one picture from each icon group by size and colour depth,
 * and the depth functions behind that choice. FakeIcons supplies groups whose colours encode their
 * bit counts, and ChosenBits turns a loaded picture back into that count. A list must be given its
 * depths by Initialize before pictures are loaded or added; until then loading throws and drawing
 * does nothing. The last tests load the program's own icon sets, with and without an installed
 * icon theme.
 */
#include "ui/image_list.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QPainter>
#include <QSignalSpy>
#include <map>
#include <memory>
#include <stdexcept>

#include "ui/colour_depth.h"
#include "ui/icon_module.h"
#include "ui/icon_theme.h"
#include "ui/support/window_test.h"

namespace {

// A module of hand-made groups. Each entry's picture is a half-transparent square whose colour
// tells its bit count, so a test sees which entry a list took.
class FakeIcons : public TIconModule {
 public:
  // The factor spreads the tested bit counts over distinct hues: 4 gives 148, 8 gives 296, and 32
  // gives 1184 % 360 = 104. The alpha of 160 is partial, so a test can also see whether a list
  // kept it or turned it into a mask.
  static QColor ColourOfBits(int bits) { return QColor::fromHsv((bits * 37) % 360, 255, 255, 160); }

  // failingEntry is the position of the entry whose load gives a null image; -1 lets them all
  // load. The name is stored in lower case so that lookups ignore case, and adding the same name
  // again replaces the group.
  void Add(const QString& name, QList<std::pair<int, int>> sizesAndBits, int failingEntry = -1) {
    TIconGroup group;
    for (int i = 0; i < sizesAndBits.size(); ++i) {
      const auto [size, bits] = sizesAndBits[i];
      const bool fails = i == failingEntry;
      // The picture is made only when the entry is loaded, so loads shows how many entries a list
      // really tried. The function holds this object's address, so groups handed out must not be
      // used after the FakeIcons is gone.
      group.append({QSize(size, size), bits, [size, bits, fails, this] {
                      // Counted before the failure check, so a failed attempt counts too.
                      ++loads;
                      if (fails) {
                        return QImage();
                      }
                      QImage image(size, size, QImage::Format_ARGB32);
                      image.fill(ColourOfBits(bits));
                      return image;
                    }});
    }
    groups_[name.toLower()] = group;
  }

  // Returns a copy of the group, or nullopt for an unknown name, which differs from a group that
  // exists but has no fitting entry.
  std::optional<TIconGroup> FindIconGroup(const QString& name) const override {
    const auto found = groups_.find(name.toLower());
    if (found == groups_.end()) {
      return std::nullopt;
    }
    return found->second;
  }

  mutable int loads = 0;

 private:
  std::map<QString, TIconGroup> groups_;
};

// The bits of the entry a picture of the list came from.
int ChosenBits(const TexImageList& list, int index) {
  // Half-transparent pixels can lose a little precision when converted, so each channel may be off
  // by up to 11. The result is 0 when no known colour matches.
  const QRgb pixel = list.Image(index).convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
  for (int bits : {1, 4, 8, 15, 16, 24, 32}) {
    const QColor expected = FakeIcons::ColourOfBits(bits);
    if (qAbs(qRed(pixel) - expected.red()) < 12 && qAbs(qGreen(pixel) - expected.green()) < 12 &&
        qAbs(qBlue(pixel) - expected.blue()) < 12) {
      return bits;
    }
  }
  return 0;
}

using ImageListTest = WindowTest;

// The values are depth codes, not bit counts. The list depth is 7 only for a 32-bit screen with
// alpha lists; every other row expects 6, even for a 1-bit screen, while the icon depth follows
// the screen further down.
TEST(ColourDepth, ChoosesListAndIconDepthsForTheScreen) {
  struct {
    int screenBits;
    bool alphaLists;
    TImageListDepths expected;
  } cases[] = {
      {32, true, {7, 7, 7}}, {32, false, {7, 6, 6}}, {24, true, {6, 6, 6}},
      {16, true, {5, 6, 5}}, {15, true, {4, 6, 4}},  {8, true, {3, 6, 3}},
      {4, true, {2, 6, 2}},  {1, true, {1, 6, 1}},   {30, true, {8, 6, 8}},
  };
  for (const auto& c : cases) {
    const TImageListDepths depths = ChooseDepths(c.screenBits, c.alphaLists);
    EXPECT_EQ(depths.screen, c.expected.screen) << c.screenBits;
    EXPECT_EQ(depths.list, c.expected.list) << c.screenBits;
    EXPECT_EQ(depths.icon, c.expected.icon) << c.screenBits;
  }
}

// Codes run from 1 to 8, so code - 1 is the index. Code 7 asks for 32-bit icons and code 6 for
// 24-bit ones; code 3, used on an 8-bit screen, asks for 4-bit icons.
TEST(ColourDepth, LooksForIconsOfTheDepthsAGroupHolds) {
  const int desired[] = {4, 4, 4, 15, 24, 24, 32, 24};
  for (int code = 1; code <= 8; ++code) {
    EXPECT_EQ(DesiredIconBits(code), desired[code - 1]) << code;
  }
}

// Both pixels have the same colour and differ only in alpha. Below 32 bits alpha becomes a mask:
// 100 turns into 0 and 200 into 255.
TEST(ColourDepth, KeepsPartialAlphaOnlyAt32Bits) {
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(200, 100, 50, 100));
  image.setPixel(1, 0, qRgba(200, 100, 50, 200));
  const QImage full = ReduceColourDepth(image, 32).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(full.pixel(0, 0)), 100);
  for (int bits : {24, 16, 8, 4}) {
    const QImage masked = ReduceColourDepth(image, bits).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0) << bits;
    EXPECT_EQ(qAlpha(masked.pixel(1, 0)), 255) << bits;
  }
  // At four bits the colour changes as well: (200, 100, 50) becomes (128, 128, 0).
  const QRgb sixteenColours = ReduceColourDepth(image, 4).convertToFormat(QImage::Format_ARGB32).pixel(1, 0);
  EXPECT_EQ(qRgb(qRed(sixteenColours), qGreen(sixteenColours), qBlue(sixteenColours)), qRgb(128, 128, 0));
}

// The 32-bit entry is third in one group and first in the other, so the order of entries must not
// matter. The 32-pixel entry is no candidate for a list of the default 16 pixels. The alpha of 160
// survives because the list depth is 7.
TEST_F(ImageListTest, TakesThe32BitIconsOnA32BitScreen) {
  FakeIcons icons;
  icons.Add("ICON_Test_0", {{16, 4}, {16, 8}, {16, 32}, {32, 32}});
  icons.Add("icon_test_1", {{16, 32}, {16, 24}, {16, 4}});
  TexImageList list;
  list.Initialize(32);
  EXPECT_EQ(list.Depths().list, 7);
  list.LoadFromResource(icons, QStringLiteral("ICON_Test_"));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(ChosenBits(list, 0), 32);
  EXPECT_EQ(ChosenBits(list, 1), 32);
  EXPECT_EQ(qAlpha(list.Image(0).convertToFormat(QImage::Format_ARGB32).pixel(0, 0)), 160);
}

// The icon depth and the list depth part here: an 8-bit screen gives icon code 3, which asks for 4
// bits, so the 8-bit entry is passed over. The list itself has code 6, so the alpha of 160 becomes
// 255.
TEST_F(ImageListTest, TakesTheFourBitIconsIntoA24BitListOnAnEightBitScreen) {
  FakeIcons icons;
  icons.Add("ICON_Test_0", {{16, 4}, {16, 8}, {16, 32}});
  icons.Add("ICON_Test_1", {{16, 8}, {16, 4}, {16, 1}});
  TexImageList list;
  list.Initialize(8);
  EXPECT_EQ(list.Depths().list, 6);
  list.LoadFromResource(icons, QStringLiteral("ICON_Test_"));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(ChosenBits(list, 0), 4);
  EXPECT_EQ(ChosenBits(list, 1), 4);
  EXPECT_EQ(qAlpha(list.Image(0).convertToFormat(QImage::Format_ARGB32).pixel(0, 0)), 255);  // masked
}

// Code 7 asks for 32 bits, which this group lacks. The 24-bit entry wins over 4 and 8 although it
// is neither first nor last.
TEST_F(ImageListTest, TakesTheBestIconBelowTheDesiredDepth) {
  FakeIcons icons;
  icons.Add("ICON_Test_0", {{16, 4}, {16, 24}, {16, 8}});
  TexImageList list;
  list.Initialize(32);
  EXPECT_EQ(list.AddIconResource(icons, QStringLiteral("ICON_Test_0"), 7), 0);
  EXPECT_EQ(ChosenBits(list, 0), 24);
}

// Group 1 exists but has no entry of 16 pixels, so loading ends there and group 2 is not reached;
// this keeps a picture's index equal to its group number. The second load also shows that the old
// pictures are dropped even when nothing new is found.
TEST_F(ImageListTest, StopsLoadingAtTheFirstGroupThatAddsNothing) {
  FakeIcons icons;
  icons.Add("ICON_Test_0", {{16, 32}});
  icons.Add("ICON_Test_1", {{32, 32}, {24, 32}});  // no icon of the list's size
  icons.Add("ICON_Test_2", {{16, 32}});
  icons.Add("ICON_Other_1", {{16, 32}});  // no group 0
  TexImageList list;
  list.Initialize(32);
  list.LoadFromResource(icons, QStringLiteral("ICON_Test_"));
  EXPECT_EQ(list.Count(), 1);
  list.LoadFromResource(icons, QStringLiteral("ICON_Other_"));
  EXPECT_EQ(list.Count(), 0);
}

// In the first group the 8-bit entry loads and the 24-bit one fails, so the search ends with 8
// bits and never tries the 32-bit entry. The second group fails at once and gives -1. That makes 2
// + 1 = 3 loads.
TEST_F(ImageListTest, StopsExaminingAGroupAtAnIconThatCannotBeLoaded) {
  FakeIcons icons;
  icons.Add("ICON_Test_0", {{16, 8}, {16, 24}, {16, 32}}, 1);
  icons.Add("ICON_Test_1", {{16, 24}, {16, 32}}, 0);
  TexImageList list;
  list.Initialize(32);
  EXPECT_EQ(list.AddIconResource(icons, QStringLiteral("ICON_Test_0"), 7), 0);
  EXPECT_EQ(ChosenBits(list, 0), 8);
  EXPECT_EQ(list.AddIconResource(icons, QStringLiteral("ICON_Test_1"), 7), -1);
  EXPECT_EQ(icons.loads, 3);
}

// The object name begins the message, so it tells which list was not set up. The exception is
// caught by hand to compare its text.
TEST_F(ImageListTest, RefusesToLoadBeforeItIsInitialized) {
  FakeIcons icons;
  icons.Add("ICON_Test_0", {{16, 32}});
  TexImageList list;
  list.setObjectName(QStringLiteral("ActiveToolImageList"));
  try {
    list.LoadFromResource(icons, QStringLiteral("ICON_Test_"));
    FAIL() << "loaded without Initialize";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "ActiveToolImageList: TexImageList has not been Initialized.");
  }
  EXPECT_THROW(list.AddImage(QImage(16, 16, QImage::Format_ARGB32)), std::runtime_error);
  EXPECT_EQ(list.Count(), 0);
}

// AddImage returns the index of the new picture, 0 for the first, and fits the picture to the list
// instead of letting the list grow to 48 pixels.
TEST_F(ImageListTest, ScalesAddedPicturesToItsSize) {
  TexImageList list(nullptr, QSize(32, 32));
  list.Initialize();
  QImage picture(48, 48, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  EXPECT_EQ(list.AddImage(picture), 0);
  EXPECT_EQ(list.Size(), QSize(32, 32));
  EXPECT_EQ(list.Image(0).size(), list.Size());
}

// The disabled list is on the heap so that it can be destroyed before the list that refers to it.
TEST_F(ImageListTest, DrawsDisabledCommandsFromTheDisabledList) {
  TexImageList normal;
  auto disabled = std::make_unique<TexImageList>();
  normal.Initialize(32);
  disabled->Initialize(32);
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  QImage grey(16, 16, QImage::Format_ARGB32);
  grey.fill(Qt::gray);
  normal.AddImage(red);
  disabled->AddImage(grey);

  // Changed is emitted when the disabled list is set and again when that list gets a picture, so
  // whoever shows the normal list hears of both.
  QSignalSpy changed(&normal, &TexImageList::Changed);
  normal.SetDisabledImages(disabled.get());
  EXPECT_EQ(changed.count(), 1);
  disabled->AddImage(grey);
  EXPECT_EQ(changed.count(), 2);

  // Draws onto a fresh transparent canvas each time and samples its centre. The painter must end
  // before the canvas is read and goes out of scope.
  auto drawn = [&](bool enabled) {
    QImage canvas(16, 16, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    normal.Draw(painter, QPoint(0, 0), 0, enabled);
    painter.end();
    return QColor(canvas.pixel(8, 8));
  };
  EXPECT_EQ(drawn(true), QColor(Qt::red));
  EXPECT_EQ(drawn(false), QColor(Qt::gray));
  const QIcon icon = normal.Icon(0);
  EXPECT_EQ(QColor(icon.pixmap(16, 16, QIcon::Disabled).toImage().pixel(8, 8)), QColor(Qt::gray));
  EXPECT_EQ(QColor(icon.pixmap(16, 16, QIcon::Normal).toImage().pixel(8, 8)), QColor(Qt::red));

  // The normal list does not own the disabled one and must forget it when it is destroyed.
  // Disabled commands then fall back to the normal picture, red and unchanged.
  disabled.reset();
  EXPECT_EQ(normal.DisabledImages(), nullptr);
  EXPECT_EQ(drawn(false), QColor(Qt::red));
}

TEST_F(ImageListTest, DrawsNothingBeforeItIsInitialized) {
  TexImageList list;
  QImage canvas(16, 16, QImage::Format_ARGB32);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  list.Draw(painter, QPoint(0, 0), 0, true);
  painter.end();
  EXPECT_EQ(canvas.pixel(8, 8), 0u);
}

// Every toolbar and menu of the program, with the number of its pictures.
const std::pair<const char*, int> kProgramSets[] = {
    {"ICON_ActiveToolButtons_", 12},     {"ICON_InactiveToolButtons_", 12},
    {"ICON_HoveredToolButtons_", 12},    {"ICON_MainMenu_", 15},
    {"ICON_STEToolButtons_", 19},        {"ICON_ImageToolButtons_", 6},
    {"ICON_ImageActiveToolButtons_", 6}, {"ICON_ImageInactiveToolButtons_", 6},
    {"ICON_PDFToolButtons_", 4},         {"ICON_PDFActiveToolButtons_", 4},
    {"ICON_PDFInactiveToolButtons_", 4}, {"ICON_PDFNavButtons_", 4},
    {"ICON_MediaActiveToolButtons_", 3}, {"ICON_PreviewToolButtons_", 4},
};

// True when every pixel is fully transparent. An empty image has no pixels to visit and so counts
// as blank.
bool IsBlank(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    for (int x = 0; x < argb.width(); ++x) {
      if (qAlpha(argb.pixel(x, y)) != 0) {
        return false;
      }
    }
  }
  return true;
}

// Loading stops at the first gap, so a single picture missing in the middle of a set already makes
// the count too small. A failed ASSERT leaves only this function, and the calling test goes on.
void ExpectEverySetLoads() {
  for (const auto& [prefix, count] : kProgramSets) {
    for (int size : {16, 32}) {
      TexImageList list(nullptr, QSize(size, size));
      list.Initialize();
      list.LoadFromResource(ProgramIcons(), QString::fromLatin1(prefix));
      ASSERT_EQ(list.Count(), count) << prefix << " " << size;
      for (int i = 0; i < count; ++i) {
        EXPECT_EQ(list.Image(i).size(), QSize(size, size));
        EXPECT_FALSE(IsBlank(list.Image(i))) << prefix << i;
      }
    }
  }
}

// Picture 0 must equal the theme's own icon after the same depth reduction, which proves that it
// comes from the theme and not from a drawn substitute.
TEST_F(ImageListTest, FillsEveryToolbarAndMenuOfTheProgramFromTheIconTheme) {
  ExpectEverySetLoads();
  TexImageList list(nullptr, QSize(32, 32));
  list.Initialize(32);
  list.LoadFromResource(ProgramIcons(), QStringLiteral("ICON_ActiveToolButtons_"));
  const QIcon back = QIcon::fromTheme(QStringLiteral("go-previous-symbolic"));
  ASSERT_FALSE(back.isNull()) << "the Adwaita icon theme is not installed";
  EXPECT_EQ(list.Image(0), ReduceColourDepth(back.pixmap(32, 32).toImage(), 32));

  // Initializing again empties the list, so the next picture gets index 0. Group names ignore case
  // and count from 0: of the fifteen menu pictures 14 is the last, 15 is not found, and neither is
  // a number with a leading zero.
  list.Initialize();
  EXPECT_EQ(list.AddIconResource(ProgramIcons(), QStringLiteral("icon_mainmenu_14"), list.Depths().icon), 0);
  EXPECT_EQ(list.AddIconResource(ProgramIcons(), QStringLiteral("ICON_MainMenu_15"), list.Depths().icon), -1);
  EXPECT_EQ(list.AddIconResource(ProgramIcons(), QStringLiteral("ICON_MainMenu_01"), list.Depths().icon), -1);
}

// The search paths are global to QIcon, so they are saved, emptied and put back for later tests.
// The ASSERT makes sure the theme is really out of reach; otherwise its icons could satisfy the
// checks.
TEST_F(ImageListTest, DrawsItsOwnPicturesWhereNoIconThemeIsInstalled) {
  UseFreedesktopIconThemes();
  const QStringList searchPaths = QIcon::themeSearchPaths();
  QIcon::setThemeSearchPaths({});
  ASSERT_TRUE(QIcon::fromTheme(QStringLiteral("go-previous-symbolic")).isNull());
  ExpectEverySetLoads();
  QIcon::setThemeSearchPaths(searchPaths);
}

}  // namespace
