// The drive and folder icons the lists show are read without Qt's image format plugins, and
// look exactly as the style's own icons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <memory>

#include "platform/qt/StandardIcons.h"

namespace nametables::testing {
namespace {

QImage Drawn(const QIcon& icon, int size) { return icon.pixmap(QSize(size, size)).toImage(); }

// At the size the lists draw them and at others, in every mode a list shows them in.
void ExpectSameIcon(const QIcon& own, const QIcon& styles, const char* which) {
    EXPECT_EQ(own.availableSizes(), styles.availableSizes()) << which;
    for (const int size : {16, 22, 32}) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected}) {
            EXPECT_EQ(own.pixmap(QSize(size, size), mode).toImage(),
                      styles.pixmap(QSize(size, size), mode).toImage())
                << which << " at " << size << ", mode " << mode;
        }
    }
}

TEST(StandardIcons, DriveAndFolderIconsAreTheStylesOwn) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_NE(fusion, nullptr);
    ExpectSameIcon(DriveIcon(*fusion), fusion->standardIcon(QStyle::SP_DriveHDIcon), "drive");
    ExpectSameIcon(FolderIcon(*fusion, true), fusion->standardIcon(QStyle::SP_DirOpenIcon),
                   "open folder");
    ExpectSameIcon(FolderIcon(*fusion, false), fusion->standardIcon(QStyle::SP_DirClosedIcon),
                   "closed folder");
    EXPECT_FALSE(Drawn(DriveIcon(*fusion), 16).isNull());

    // Another style keeps its own icons.
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_NE(windows, nullptr);
    ExpectSameIcon(FolderIcon(*windows, true), windows->standardIcon(QStyle::SP_DirOpenIcon),
                   "open folder, Windows style");
}

}  // namespace
}  // namespace nametables::testing
