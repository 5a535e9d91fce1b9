#pragma once

#include <memory>

namespace framework {
class Picture;
}

// The project pictures in the program's data folder (framework::
// StandardFolder::Resources: share/plinthway-uploader beside the executable's
// folder). Each is loaded on first use and kept for the rest of the run; a
// missing or unreadable file gives null, and the next call tries again.
std::shared_ptr<framework::Picture> folderPicture();
std::shared_ptr<framework::Picture> filePicture();
// The radio buttons' shape: black is the visible part.
std::shared_ptr<framework::Picture> radioButtonMaskPicture();
// These two carry radioButtonMaskPicture as their mask.
std::shared_ptr<framework::Picture> radioButtonSelectPicture();
std::shared_ptr<framework::Picture> radioButtonUnselectPicture();
std::shared_ptr<framework::Picture> closeButtonPicture();
std::shared_ptr<framework::Picture> plinthwayLogoPicture();
