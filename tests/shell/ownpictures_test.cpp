// The tool's own pictures: each one is compiled in, at its size, and no two are the same.
#include "pages/ownpictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

TEST(OwnPictures, EachIsCompiledInAtItsSize) {
  const struct {
    OwnPicture picture;
    int size;
  } cases[] = {
      {OwnPicture::Computer16, 16}, {OwnPicture::Computer32, 32},    {OwnPicture::Web16, 16},
      {OwnPicture::Mail16, 16},     {OwnPicture::Information32, 32},
  };
  std::vector<QImage> seen;
  for (const auto& c : cases) {
    const QPixmap pixmap = LoadOwnPicture(c.picture);
    ASSERT_FALSE(pixmap.isNull()) << static_cast<int>(c.picture);
    EXPECT_EQ(pixmap.size(), QSize(c.size, c.size)) << static_cast<int>(c.picture);
    const QImage image = pixmap.toImage();
    for (const QImage& other : seen) EXPECT_NE(image, other) << static_cast<int>(c.picture);
    seen.push_back(image);
  }
}
