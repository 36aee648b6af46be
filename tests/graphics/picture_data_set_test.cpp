// The picture data set's loading operations over a real folder of pictures made by our writers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/picture_data_set.h"
#include "graphics/surface.h"
#include "tools/pictures/pic_writer.h"

namespace {

namespace fs = std::filesystem;

// Runs the picture data set against files that exist on disk. Setup writes two sound pictures, a
// sound mask, a three-byte junk file and a truncated mask into a fresh temporary folder, then
// opens the set on it; the tests load them by name and check pixels, cells, palette and messages.
// Teardown deletes the folder.
class PictureDataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place with the unique suffix.
    char tmpl[] = "/tmp/qv_picset_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directory(root_ / "GGD");
    qvpic::Image img(8, 6, 0xFF102030);
    img.FillRect(2, 2, 2, 2, 0x80FFFFFF);
    qvpic::GgpOptions opt;
    opt.scrambled = true;
    // Destination 10,20, source 0,0, size 4 x 3.
    opt.cells = {{10, 20, 0, 0, 4, 3}};
    ASSERT_TRUE(qvpic::WriteFile((root_ / "GGD" / "bg01.ggp").string(),
                                 qvpic::WriteGgp(qvpic::EncodePng(img, true), opt)));
    ASSERT_TRUE(qvpic::WriteFile((root_ / "GGD" / "plain.png").string(),
                                 qvpic::EncodePng(img, false)));
    ASSERT_TRUE(qvpic::WriteFile((root_ / "GGD" / "junk.ggp").string(), {1, 2, 3}));
    // Sized by the stride, not the width of 5, since the writer takes rows laid out GgdStride
    // apart.
    std::vector<uint8_t> idx(static_cast<size_t>(qvpic::GgdStride(5)) * 3, 7);
    std::vector<uint32_t> pal(256, 0x00FF00);
    ASSERT_TRUE(qvpic::WriteFile((root_ / "GGD" / "mask.GGD").string(),
                                 qvpic::WriteGgd(5, 3, pal, idx)));
    std::vector<uint8_t> cut = qvpic::WriteGgd(5, 3, pal, idx);
    // Takes bytes off the end of the compressed stream only; header and palette stay whole, so the
    // failure comes from missing pixels.
    cut.resize(cut.size() - 3);
    ASSERT_TRUE(qvpic::WriteFile((root_ / "GGD" / "cut.GGD").string(), cut));
    ASSERT_TRUE(set_.Open((root_ / "GGD").string(), 10, false));
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  CPictureDataSet set_;
};

TEST_F(PictureDataSetTest, LoadsGgpAndPngWithNamesAsGiven) {
  for (int round = 0; round < 2; ++round) {  // the second time from the cache
    // Upper case here, lower case on disk: the lookup must ignore case.
    auto s = set_.LoadPicture("BG01.GGP", false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Width(), 8);
    EXPECT_EQ(s->CellCount(), 1);
    EXPECT_EQ(s->Cell(0)->destY, 20);
    // Bytes run blue, green, red, so 0xFF102030 starts with 0x30.
    EXPECT_EQ(s->Row(0)[0], 0x30);
    // Pixel 2,2 is the first one inside the translucent rectangle; the plane has one byte per
    // pixel, 8 to a row.
    EXPECT_EQ(s->AlphaPlane()[2 * 8 + 2], 0x80);
  }
  auto p = set_.LoadPicture("plain.png", false);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->CellCount(), 0);
  EXPECT_EQ(p->AlphaPlane()[0], 255);
  // Found but not a picture: nothing, and no message.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(set_.LoadPicture("junk.ggp", false));
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("无法打开"), std::string::npos);
}

TEST_F(PictureDataSetTest, MissingPictureShowsMessageUnlessQuiet) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(set_.LoadPicture("nothere.ggp", false));
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("无法打开 nothere.ggp。"), std::string::npos) << shown;
  // The earlier capture has to be collected first, as gtest allows one stderr capture at a time.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(set_.LoadPicture("nothere.ggp", true));
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("无法打开"), std::string::npos);
}

TEST_F(PictureDataSetTest, LoadsGgdMasks) {
  auto m = set_.LoadGgd("mask.GGD");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->BitsPerPixel(), 8);
  EXPECT_EQ(m->Width(), 5);
  // Last pixel of the last row, reached only if all rows unpacked.
  EXPECT_EQ(m->Row(2)[4], 7);
  EXPECT_EQ(m->Palette()[7].green, 0xFF);
  EXPECT_FALSE(set_.LoadGgd("cut.GGD"));
  // An existing file of another format is refused just like a missing one.
  EXPECT_FALSE(set_.LoadGgd("bg01.ggp"));
  EXPECT_FALSE(set_.LoadGgd("none.GGD"));
}

}  // namespace
