/*
 * Constructs the picture set and closes it when it is destroyed.
 */
#include "data/picture_data_set.h"

#include "graphics/surface.h"

CPictureDataSet::CPictureDataSet() = default;

CPictureDataSet::~CPictureDataSet() { Close(); }
