/*
 * Checks the shared pictures and the upload file types through the functions that hand them out.
 * The picture tests point the resourcesFolder seam at a folder of their own and add or delete
 * files between calls, which tells a picture kept in memory from one read again. The file types
 * have an explicit life instead: their accessors give nothing until initializeUploadFileTypes runs
 * and nothing again after releaseUploadFileTypes.
 */
#include "framework/FileType.h"
#include "framework/Picture.h"
#include "framework/Seams.h"
#include "common/ProjectPictures.h"
#include "common/UploadFileTypes.h"
#include "support/ShellFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ShellResources : public testsupport::ShellFixture {};

using Accessor = std::shared_ptr<framework::Picture> (*)();

} // namespace

TEST_F(ShellResources, EachPictureLoadsOnceAndIsKept)
{
    // The table holds the functions themselves, not their results, so no picture is loaded until
    // the second loop, when the seam already points at the copied files.
    const std::vector<std::pair<const char*, Accessor>> pictures = {
        {"folder.png", folderPicture},
        {"file.png", filePicture},
        {"radiobuttons_mask.png", radioButtonMaskPicture},
        {"radiobuttons_select.png", radioButtonSelectPicture},
        {"radiobuttons_unselect.png", radioButtonUnselectPicture},
        {"close_btn.png", closeButtonPicture},
        {"PlinthwayLogo.png", plinthwayLogoPicture},
    };
    // A resources folder of the test's own, so that the files can go away.
    const fs::path resources = home() / "Resources";
    fs::create_directories(resources);
    // The shipped folder has to be read from the seam before the seam is redirected below, as the
    // files are copied from there.
    const fs::path shipped = framework::Seams::instance().resourcesFolder.value();
    for (const auto& [file, accessor] : pictures)
        fs::copy_file(shipped / file, resources / file);
    framework::Seams::instance().resourcesFolder = resources.string();

    for (const auto& [file, accessor] : pictures) {
        SCOPED_TRACE(file);
        auto first = accessor();
        ASSERT_TRUE(first);
        EXPECT_GT(first->Width(), 0);
        // With the file gone, a second read would fail, so an equal pointer from the next call
        // shows that the first picture was kept.
        fs::remove(resources / file);
        EXPECT_EQ(accessor(), first) << "the same picture, without reading the file again";
    }
}

TEST_F(ShellResources, AMissingPictureIsTriedAgainAtTheNextCall)
{
    const fs::path resources = home() / "Resources";
    fs::create_directories(resources);
    framework::Seams::instance().resourcesFolder = resources.string();

    // The folder is still empty, so this call fails. The failure must not be remembered, or the
    // call after the copy would give nothing as well.
    EXPECT_FALSE(closeButtonPicture());
    fs::copy_file(sourceDir() / "resources" / "close_btn.png",
                  resources / "close_btn.png");
    auto loaded = closeButtonPicture();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(closeButtonPicture(), loaded);
}

TEST_F(ShellResources, RadioButtonPicturesCarryTheMaskAndTheMaskItselfIsPlain)
{
    auto mask = radioButtonMaskPicture();
    ASSERT_TRUE(mask);
    EXPECT_FALSE(mask->HasMask());
    EXPECT_EQ(mask->Alpha(0, 0), 255) << "the mask file as loaded: its white corner is opaque";
    EXPECT_EQ(mask->Pixel(0, 0), framework::Color::fromRgb(0xFFFFFF));

    for (Accessor accessor : {radioButtonSelectPicture, radioButtonUnselectPicture}) {
        auto picture = accessor();
        ASSERT_TRUE(picture);
        // The mask works inversely to brightness: the white corner at (0, 0) gives alpha 0 and the
        // black centre gives 255.
        EXPECT_TRUE(picture->HasMask());
        EXPECT_EQ(picture->Alpha(0, 0), 0) << "transparent where the mask is white";
        EXPECT_EQ(picture->Alpha(picture->Width() / 2, picture->Height() / 2), 255)
            << "opaque where the mask is black";
    }
}

TEST_F(ShellResources, TheElevenFileTypes)
{
    EXPECT_FALSE(UploadFileTypes::jpeg()) << "nothing before the start creates them";
    initializeUploadFileTypes();

    struct Row {
        std::string name, extensions, macType, macCreator;
    };
    // The order of the rows matters. Each row is compared with the entry of all() at the same
    // index, and folder, jpeg and tiff are expected at 2, 3 and 4 further down.
    const std::vector<Row> expected = {
        {"psd", ".psd", "psd", "psd"},       {"pict", ".pict", "pict", "pict"},
        {"folder", "", "fold", "fold"},      {"jpeg", ".jpg;.jpeg", "jpeg", "jpeg"},
        {"tiff", ".tif;.tiff", "tiff", "tiff"}, {"TEXT", ".txt;.doc", "TEXT", "TEXT"},
        {"SpecialAny", "", "????", "????"},  {"pjl", ".pjl", "pjl", "pjl"},
        {"sql", ".sql", "sql", "sql"},       {"pjx", ".pjx", "fold", "fold"},
        {"pjf", ".pjf", "pjf", "pjf"},
    };
    const auto all = UploadFileTypes::all();
    // A differing count ends the test here, because the loop indexes expected by the size of all.
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        ASSERT_TRUE(all[i]);
        EXPECT_EQ(all[i]->Name(), expected[i].name);
        EXPECT_EQ(all[i]->Extensions(), expected[i].extensions);
        EXPECT_EQ(all[i]->MacType(), expected[i].macType);
        EXPECT_EQ(all[i]->MacCreator(), expected[i].macCreator);
    }
    EXPECT_EQ(UploadFileTypes::folder(), all[2]);
    EXPECT_EQ(UploadFileTypes::jpeg(), all[3]);
    EXPECT_EQ(UploadFileTypes::tiff(), all[4]);

    // What the image list relies on when it accepts drops.
    EXPECT_TRUE(UploadFileTypes::jpeg()->matches("Shot.JPEG", false));
    // One entry of the list \".tif;.tiff\" is enough for a match. The jpeg check above also shows
    // that case is ignored, as \".JPEG\" fits \".jpeg\".
    EXPECT_TRUE(UploadFileTypes::tiff()->matches("scan.tif", false));
    EXPECT_FALSE(UploadFileTypes::jpeg()->matches("notes.txt", false));
    // The folder type has an empty extension list, so this match cannot come from the name and has
    // to rest on the second argument.
    EXPECT_TRUE(UploadFileTypes::folder()->matches("Wedding", true));

    releaseUploadFileTypes();
    EXPECT_FALSE(UploadFileTypes::folder());
}
