#include "app/HiColorToolBar.h"

#include "res/Artwork.h"
#include "res/Commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QIcon>
#include <QImage>

namespace {

constexpr COLORREF kGreen = RGB(0, 255, 0);

int CountAlpha(const QImage& img, bool transparent)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (qAlpha(img.pixel(x, y)) == 0) == transparent;
    return n;
}

TEST(HiColorImages, KeyColourBecomesTransparent)
{
    // Two 3 x 2 cells side by side, the key in known places, and a stray column.
    QImage strip(7, 2, QImage::Format_RGB888);
    strip.fill(QColor(10, 20, 30));
    strip.setPixelColor(0, 0, QColor(0, 255, 0));
    strip.setPixelColor(4, 1, QColor(0, 255, 0));
    strip.setPixelColor(5, 1, QColor(0, 254, 0)); // near the key is not the key
    const QList<QPixmap> images = BuildImageList(strip, QSize(3, 2), kGreen);
    ASSERT_EQ(images.size(), 2); // the seventh column makes no third image
    const QImage a = images[0].toImage();
    const QImage b = images[1].toImage();
    EXPECT_EQ(qAlpha(a.pixel(0, 0)), 0);
    EXPECT_EQ(CountAlpha(a, true), 1);
    EXPECT_EQ(qAlpha(b.pixel(1, 1)), 0);
    EXPECT_EQ(b.pixelColor(2, 1), QColor(0, 254, 0));
    EXPECT_EQ(CountAlpha(b, true), 1);
}

TEST(HiColorImages, StripsWithAlphaKeepIt)
{
    QImage strip(4, 1, QImage::Format_ARGB32);
    strip.setPixel(0, 0, qRgba(0, 255, 0, 255));
    strip.setPixel(1, 0, qRgba(0, 255, 0, 128)); // a half-covered green edge
    strip.setPixel(2, 0, qRgba(200, 10, 10, 40));
    strip.setPixel(3, 0, qRgba(0, 0, 0, 0));
    const QImage keyed = BuildImageList(strip, QSize(4, 1), kGreen).at(0).toImage();
    const QImage plain = BuildImageList(strip, QSize(4, 1), CLR_NONE).at(0).toImage();
    EXPECT_EQ(qAlpha(keyed.pixel(0, 0)), 0) << "an opaque key pixel is a hole";
    EXPECT_EQ(qAlpha(plain.pixel(0, 0)), 255) << "no key, no hole";
    for (const QImage& img : {keyed, plain}) {
        EXPECT_EQ(img.pixelColor(1, 0).alpha(), 128);
        EXPECT_EQ(img.pixelColor(1, 0).green(), 255);
        EXPECT_EQ(img.pixelColor(2, 0).alpha(), 40);
        EXPECT_EQ(qAlpha(img.pixel(3, 0)), 0);
    }
}

TEST(HiColorImages, StripsHaveTheirDocumentedSizes)
{
    struct Case {
        int id;
        QSize strip;
        QSize image;
    };
    for (Case c : {Case{IDB_MAINBAR, {256, 32}, {32, 32}}, Case{IDB_ZOOMBAR, {160, 20}, {32, 20}},
                   Case{IDB_PAGE_TABS, {64, 16}, {16, 16}}}) {
        const QImage strip = LoadBitmapResource(c.id);
        ASSERT_EQ(strip.size(), c.strip) << c.id;
        // Drawn onto transparency: antialiased edges are partly transparent, not
        // flattened onto a key colour.
        EXPECT_TRUE(strip.hasAlphaChannel()) << c.id;
        int partial = 0;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                partial += qAlpha(strip.pixel(x, y)) > 0 && qAlpha(strip.pixel(x, y)) < 255;
        EXPECT_GT(partial, 0) << c.id;
        const QList<QPixmap> images = BuildImageList(strip, c.image, CLR_NONE);
        ASSERT_EQ(images.size(), c.strip.width() / c.image.width()) << c.id;
        for (int i = 0; i < images.size(); ++i) {
            const QImage img = images[i].toImage();
            const int drawn = CountAlpha(img, false);
            if (c.id == IDB_ZOOMBAR && i == 2) {
                EXPECT_EQ(drawn, 0) << "the zoom box's place is empty";
                continue;
            }
            // Every picture has a shape and a transparent surrounding.
            EXPECT_GT(drawn, img.width() * img.height() / 8) << c.id << " image " << i;
            EXPECT_GT(CountAlpha(img, true), 0) << c.id << " image " << i;
        }
    }
    EXPECT_TRUE(LoadBitmapResource(999).isNull());
}

TEST(HiColorImages, ProgramIconIsAvailable)
{
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage img = icon.pixmap(48, 48).toImage();
    EXPECT_GT(CountAlpha(img, false), 48 * 48 / 3);
}

struct ToolBarFixture : ::testing::Test {
    ToolBarFixture()
    {
        for (int id : ToolBarButtons(IDR_MAINFRAME)) {
            if (id)
                actions[id] = new QAction(&bar);
        }
        EXPECT_TRUE(bar.LoadToolBar(ToolBarButtons(IDR_MAINFRAME), [this](int id) { return actions[id]; }));
        bar.SetImageSize(32, 32);
        bar.m_crMaskNormal = bar.m_crMaskHot = bar.m_crMaskDisabled = kGreen;
    }
    CHiColorToolBar bar;
    std::map<int, QAction*> actions;
};

TEST_F(ToolBarFixture, ImageSizeSettersReturnThePreviousValues)
{
    CHiColorToolBar fresh;
    EXPECT_EQ(fresh.m_nImageWidth, 20);
    EXPECT_EQ(fresh.m_nImageHeight, 20);
    EXPECT_EQ(fresh.m_crMaskNormal, 0u);
    EXPECT_EQ(fresh.SetImageWidth(32), 20);
    EXPECT_EQ(fresh.SetImageHeight(24), 20);
    EXPECT_EQ(fresh.SetImageSize(16, 15), QSize(32, 24));
    EXPECT_EQ(fresh.iconSize(), QSize(16, 15));
}

TEST_F(ToolBarFixture, ButtonsShowTheirImagesInOrder)
{
    bar.LoadHiColorImages(IDB_MAINBAR, 0, IDB_MAINBAR, false);
    ASSERT_TRUE(bar.NormalImages().has_value());
    ASSERT_EQ(bar.NormalImages()->size(), 8);
    EXPECT_FALSE(bar.HotImages().has_value()); // hovering shows the normal image
    ASSERT_TRUE(bar.DisabledImages().has_value());
    EXPECT_EQ(bar.DisabledImages()->size(), 8);
    EXPECT_EQ(bar.CommandToIndex(ID_FILE_NEW), 3);
    EXPECT_EQ(bar.CommandToIndex(ID_ZOOM_IN), -1);

    // Button k (separators not counted) shows image k; a disabled button shows
    // the disabled strip's picture unchanged, not a greyed one.
    const std::vector<int> buttons = {ID_FILE_PRINT_PREVIEW, ID_VIEW_REFRESH, ID_FILE_NEW,  ID_FILE_OPEN,
                                      ID_FILE_SAVE,          ID_EDIT_UNDO,    ID_EDIT_REDO, ID_APP_ABOUT};
    for (size_t k = 0; k < buttons.size(); ++k) {
        const QIcon icon = actions[buttons[k]]->icon();
        const QImage expected = bar.NormalImages()->at(int(k)).toImage();
        EXPECT_EQ(icon.pixmap(32, 32, QIcon::Normal).toImage(), expected) << k;
        EXPECT_EQ(icon.pixmap(32, 32, QIcon::Disabled).toImage(), expected) << k;
        EXPECT_EQ(icon.pixmap(32, 32, QIcon::Active).toImage(), expected) << k;
        EXPECT_FALSE(actions[buttons[k]]->isIconVisibleInMenu());
    }
}

TEST_F(ToolBarFixture, ReuseGivesTheNormalImagesToTheOtherStates)
{
    bar.LoadHiColorImages(IDB_MAINBAR, 0, 0, true);
    ASSERT_TRUE(bar.HotImages().has_value());
    ASSERT_TRUE(bar.DisabledImages().has_value());
    EXPECT_EQ(bar.HotImages()->size(), 8);
    EXPECT_EQ(bar.DisabledImages()->size(), 8);
}

TEST_F(ToolBarFixture, AMissingBitmapLeavesTheButtonsWithoutImages)
{
    bar.LoadHiColorImages(999, 0, 999, false);
    ASSERT_TRUE(bar.NormalImages().has_value());
    EXPECT_TRUE(bar.NormalImages()->isEmpty());
    for (auto& [id, action] : actions)
        EXPECT_TRUE(action->icon().isNull()) << id;
}

} // namespace
