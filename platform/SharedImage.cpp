#include "SharedImage.h"

DEFINE_CLASS_INFO(TSharedImage, TObject)
