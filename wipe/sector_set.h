// Sets of sectors live with the disk layer, which records what reached each disk in them.
#pragma once

#include "disks/sector_set.h"
