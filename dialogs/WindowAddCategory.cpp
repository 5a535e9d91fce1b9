#include "dialogs/WindowAddCategory.h"

WindowAddCategory::WindowAddCategory() = default;

WindowAddCategory::~WindowAddCategory() = default;
