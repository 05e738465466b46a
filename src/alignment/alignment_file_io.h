#pragma once
// The explorer's files are written through the one replace-safely writer
// (common/file_replacing.h), which the ClustalW settings file shares.

#include "common/file_replacing.h"
