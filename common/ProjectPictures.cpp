/*
 * Loads the program's pictures from the resources folder, one cache entry per picture, and hands
 * out the same shared object on later calls. The public functions differ only in the entry they
 * pass to load. The two radio-button entries are marked masked, which makes load fetch the mask
 * through its own entry and paint it into the picture.
 */
#include "common/ProjectPictures.h"

#include "framework/FolderItem.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/StandardFolder.h"

#include <string>

namespace {

struct CachedPicture {
    const char* fileName;
    bool masked;  // carries the radio buttons' mask
    std::shared_ptr<framework::Picture> picture;
};

CachedPicture folderCache{"folder.png", false, nullptr};
CachedPicture fileCache{"file.png", false, nullptr};
CachedPicture maskCache{"radiobuttons_mask.png", false, nullptr};
CachedPicture selectCache{"radiobuttons_select.png", true, nullptr};
CachedPicture unselectCache{"radiobuttons_unselect.png", true, nullptr};
CachedPicture closeCache{"close_btn.png", false, nullptr};
CachedPicture logoCache{"PlinthwayLogo.png", false, nullptr};

std::shared_ptr<framework::Picture> load(CachedPicture& cache)
{
    if (cache.picture)
        return cache.picture;
    auto resources = framework::StandardFolder::Resources();
    if (!resources)
        return nullptr;
    auto file = resources->Child(cache.fileName);
    if (!file)
        return nullptr;
    // A null result stays in the entry, which is what lets the next call try the file again.
    cache.picture = framework::Picture::Open(file->AbsolutePath());
    // Runs only when the picture has just been loaded, as later calls return above. The nested
    // load goes one level deep, because the mask's own entry is not masked.
    if (cache.picture && cache.masked) {
        // Without the mask file the picture keeps its own opacity.
        if (auto shape = load(maskCache)) {
            auto mask = cache.picture->Mask();
            mask->Graphics().DrawPicture(shape, 0, 0);
        }
    }
    return cache.picture;
}

} // namespace

std::shared_ptr<framework::Picture> folderPicture() { return load(folderCache); }
std::shared_ptr<framework::Picture> filePicture() { return load(fileCache); }
std::shared_ptr<framework::Picture> radioButtonMaskPicture() { return load(maskCache); }
std::shared_ptr<framework::Picture> radioButtonSelectPicture() { return load(selectCache); }
std::shared_ptr<framework::Picture> radioButtonUnselectPicture() { return load(unselectCache); }
std::shared_ptr<framework::Picture> closeButtonPicture() { return load(closeCache); }
std::shared_ptr<framework::Picture> plinthwayLogoPicture() { return load(logoCache); }
