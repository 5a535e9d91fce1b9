/*
 * Answers each picture request with a null pointer, holding no picture data or state. A caller has
 * to test the result before using it.
 */
#include "shell/ProjectPictures.h"

std::shared_ptr<framework::Picture> folderPicture() { return nullptr; }
std::shared_ptr<framework::Picture> filePicture() { return nullptr; }
std::shared_ptr<framework::Picture> radioButtonMaskPicture() { return nullptr; }
std::shared_ptr<framework::Picture> radioButtonSelectPicture() { return nullptr; }
std::shared_ptr<framework::Picture> radioButtonUnselectPicture() { return nullptr; }
std::shared_ptr<framework::Picture> closeButtonPicture() { return nullptr; }
std::shared_ptr<framework::Picture> plinthwayLogoPicture() { return nullptr; }
