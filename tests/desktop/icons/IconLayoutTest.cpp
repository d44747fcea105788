// Where icons go: inside the work area and each monitor, the primary monitor
// first; and how large they are at each size choice and display scale.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>

#include "desktop/icons/DS_Desktop.h"
#include "tests/desktop/icons/TempFolder.h"

namespace gd {
namespace {

constexpr int kWidth = 1000, kHeight = 600;
constexpr IconMetrics kMetrics;

class IconLayoutTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) folder_.Write(name, name);
  }
  std::unique_ptr<DS_Desktop> Desktop(const DesktopGeometry& geometry) {
    auto desktop = std::make_unique<DS_Desktop>(folder_.Desktop(), folder_.Places());
    desktop->Attach(nullptr, kWidth, kHeight);
    desktop->View().SetGeometry(geometry);
    desktop->Sync();
    return desktop;
  }
  static QPoint PositionOf(DS_Desktop& desktop, const std::string& label) {
    const IconView::Item* item = desktop.View().Find(label);
    return item ? item->position : QPoint(-1, -1);
  }
  TempFolder folder_;
};

TEST_F(IconLayoutTest, CellsStartBelowATopPanelAndStayInsideTheWorkArea) {
  // A 30-pixel panel on top and a 40-pixel dock at the bottom.
  const QRect workArea(0, 30, kWidth, kHeight - 70);
  auto desktop = Desktop({{}, workArea});
  EXPECT_EQ(PositionOf(*desktop, "a.txt"), QPoint(kMetrics.margin, 30 + kMetrics.margin));
  // Five rows fit in 530 pixels; the sixth item would start a new column.
  for (int i = 0; i < 6; ++i) folder_.Write("more" + std::to_string(i) + ".txt", "x");
  desktop->Sync();
  for (const auto& item : desktop->View().Items()) {
    const QRect cell(item.position, QSize(kMetrics.cellWidth, kMetrics.cellHeight));
    EXPECT_TRUE(workArea.contains(cell)) << item.entry.fileName;
  }
  EXPECT_EQ(PositionOf(*desktop, "more2.txt"),
            QPoint(kMetrics.margin + kMetrics.cellWidth, 30 + kMetrics.margin));
  // A drop onto the panel lands in the nearest cell below it.
  const QPoint a = desktop->View().IconRect(PositionOf(*desktop, "a.txt")).center();
  desktop->View().MousePress(a.x(), a.y(), MouseButton::Left, 0);
  desktop->View().MouseMove(a.x() + 500, 5, 0);
  desktop->View().MouseRelease(a.x() + 500, 5, MouseButton::Left, 0);
  EXPECT_GE(PositionOf(*desktop, "a.txt").y(), 30);
}

TEST_F(IconLayoutTest, NewItemsFillThePrimaryMonitorFirstAndIconsLeaveAMonitorThatIsGone) {
  // The primary monitor on the right, a second one on the left; a panel
  // across the top of the primary one only.
  const QRect left(0, 0, 500, kHeight), right(500, 0, 500, kHeight);
  const DesktopGeometry two{{right, left}, QRect(0, 0, kWidth, kHeight).adjusted(0, 0, 0, 0)};
  auto desktop = Desktop(two);
  EXPECT_EQ(PositionOf(*desktop, "a.txt"), QPoint(500 + kMetrics.margin, kMetrics.margin));
  EXPECT_EQ(PositionOf(*desktop, "b.txt"),
            QPoint(500 + kMetrics.margin, kMetrics.margin + kMetrics.cellHeight));

  // Moved onto the left monitor, it stays there while the monitor is there.
  const QPoint c = desktop->View().IconRect(PositionOf(*desktop, "c.txt")).center();
  desktop->View().MousePress(c.x(), c.y(), MouseButton::Left, 0);
  desktop->View().MouseMove(100, 100, 0);
  desktop->View().MouseRelease(100, 100, MouseButton::Left, 0);
  const QPoint onLeft = PositionOf(*desktop, "c.txt");
  EXPECT_LT(onLeft.x() + kMetrics.cellWidth, 500);

  // The left monitor is unplugged: the icon moves to a free cell of the one left.
  desktop->View().SetGeometry({{right}, {}});
  EXPECT_TRUE(right.contains(
      QRect(PositionOf(*desktop, "c.txt"), QSize(kMetrics.cellWidth, kMetrics.cellHeight))));
  // Plugged in again: it is back where the user put it.
  desktop->View().SetGeometry(two);
  EXPECT_EQ(PositionOf(*desktop, "c.txt"), onLeft);
}

TEST(IconMetricsTest, SizesFollowTheChoiceAndTheScale) {
  const IconMetrics medium = IconMetrics::For(IconSizeChoice::Medium, 1);
  EXPECT_EQ(medium.iconSize, kMetrics.iconSize);
  EXPECT_EQ(medium.cellWidth, kMetrics.cellWidth);
  const IconMetrics doubled = IconMetrics::For(IconSizeChoice::Medium, 2);
  EXPECT_EQ(doubled.iconSize, 2 * medium.iconSize);
  EXPECT_EQ(doubled.cellWidth, 2 * medium.cellWidth);
  EXPECT_EQ(doubled.cellHeight, 2 * medium.cellHeight);
  EXPECT_EQ(doubled.fontPixels, 2 * medium.fontPixels);
  EXPECT_LT(IconMetrics::For(IconSizeChoice::Small, 1).iconSize, medium.iconSize);
  EXPECT_GT(IconMetrics::For(IconSizeChoice::Large, 1).iconSize, medium.iconSize);
  EXPECT_EQ(IconMetrics::For(IconSizeChoice::Large, 0).iconSize,
            IconMetrics::For(IconSizeChoice::Large, 1).iconSize);
}

TEST(IconMetricsTest, TheDisplayScaleComesFromTheEnvironmentThenXftDpi) {
  struct Case {
    const char* qtScale;
    const char* gdkScale;
    double xftDpi;
    double expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, 0, 1},     {nullptr, nullptr, 96, 1},    {nullptr, nullptr, 192, 2},
      {nullptr, nullptr, 144, 1.5}, {"2", nullptr, 96, 2},        {nullptr, "2", 96, 2},
      {"1.25", "2", 192, 1.25},     {"nonsense", nullptr, 96, 1}, {"100", nullptr, 0, 1},
  };
  for (const Case& c : cases) {
    c.qtScale ? setenv("QT_SCALE_FACTOR", c.qtScale, 1) : unsetenv("QT_SCALE_FACTOR");
    c.gdkScale ? setenv("GDK_SCALE", c.gdkScale, 1) : unsetenv("GDK_SCALE");
    EXPECT_DOUBLE_EQ(DisplayScale(c.xftDpi), c.expected)
        << (c.qtScale ? c.qtScale : "-") << " " << (c.gdkScale ? c.gdkScale : "-") << " "
        << c.xftDpi;
  }
  unsetenv("QT_SCALE_FACTOR");
  unsetenv("GDK_SCALE");
}

TEST_F(IconLayoutTest, AtScaleTwoIconsAndLabelsAreDrawnTwiceAsLarge) {
  std::vector<int> labelRows;
  for (const double scale : {1.0, 2.0}) {
    auto desktop = Desktop({});
    desktop->View().SetMetrics(IconMetrics::For(IconSizeChoice::Medium, scale));
    desktop->Invalidate();
    desktop->Repaint();
    const IconMetrics& m = desktop->View().Metrics();
    EXPECT_EQ(PositionOf(*desktop, "a.txt"), QPoint(m.margin, m.margin)) << scale;
    for (const auto& item : desktop->View().Items()) {
      EXPECT_EQ((item.position.x() - m.margin) % m.cellWidth, 0)
          << item.entry.fileName << " at " << scale;
      EXPECT_EQ((item.position.y() - m.margin) % m.cellHeight, 0)
          << item.entry.fileName << " at " << scale;
    }
    const QRect icon = desktop->View().IconRect(PositionOf(*desktop, "a.txt"));
    EXPECT_EQ(icon.width(), static_cast<int>(48 * scale));
    // The rows the first label's white text covers.
    const IconBitmap& bitmap = desktop->Bitmap();
    int top = -1, bottom = -1;
    for (int y = icon.bottom() + 1; y < m.margin + m.cellHeight; ++y) {
      for (int x = m.margin; x < m.margin + m.cellWidth; ++x) {
        const uint8_t* p = &bitmap.pixels[(static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) + x) * 4];
        if (p[0] > 200 && p[1] > 200 && p[2] > 200 && p[3] > 200) {
          if (top < 0) top = y;
          bottom = y;
        }
      }
    }
    labelRows.push_back(bottom - top + 1);
    QImage(bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.width * 4, QImage::Format_ARGB32)
        .save(QString("icons-scale-%1.png").arg(scale));
  }
  ASSERT_GT(labelRows[0], 4);
  EXPECT_NEAR(labelRows[1], 2 * labelRows[0], 3);
}

}  // namespace
}  // namespace gd
