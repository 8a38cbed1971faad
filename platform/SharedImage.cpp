// SPDX-License-Identifier: GPL-2.0-or-later
#include "SharedImage.h"

DEFINE_CLASS_INFO(TSharedImage, TObject)
