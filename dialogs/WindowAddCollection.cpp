#include "dialogs/WindowAddCollection.h"

WindowAddCollection::WindowAddCollection() = default;

WindowAddCollection::~WindowAddCollection() = default;
