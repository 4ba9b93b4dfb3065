/*
 * Gives the editor policy object its storage for the whole run.
 */
#include "wiper/wiper_de_specimen.h"

wiper_de_specimen_t wiper_de_specimen;
